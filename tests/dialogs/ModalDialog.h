#pragma once
// Inspecting a modal dialog from inside its own modal loop.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>

#include "CDialog.h"

// Arms a one-shot check that runs as soon as a modal dialog is up and active: inspect gets the
// dialog window and the CDialog behind it. A dialog that inspect leaves open is closed with -99,
// so that a failed expectation cannot hang the test. Returns a flag that tells whether it ran.
inline std::shared_ptr<bool> OnModalDialog(QObject* context,
                                           std::function<void(QDialog*, CDialog*)> inspect) {
    auto ran = std::make_shared<bool>(false);
    QTimer::singleShot(0, context, [ran, inspect = std::move(inspect)] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!window) return;
        *ran = true;
        EXPECT_TRUE(QTest::qWaitFor([window] { return window->isActiveWindow(); }));
        CDialog* dlg = CDialog::FromHandle(window);
        EXPECT_NE(dlg, nullptr);
        inspect(window, dlg);
        if (dlg && dlg->GetSafeHwnd() && window->isVisible()) window->done(-99);
    });
    return ran;
}
