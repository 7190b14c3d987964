/*
 * Holds paths in a vector of fixed length, newest at index 0, with an empty string for an unused
 * position. Add canonicalises a path before storing it, so plain comparison finds duplicates.
 * ReadList and WriteList exchange the whole vector with a settings section, and the menu texts are
 * worked out from it on each call.
 */
#include "RecentFileList.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

qsizetype CharCount(QStringView text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()))
            ++count;
    }
    return count;
}

QString EntryName(const QString& format, int position) {
    QString name = format;
    return name.replace(QLatin1String("%d"), QString::number(position));
}

}  // namespace

QString RecentFileFullPath(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString AbbreviatePath(const QString& path, int maxChars) {
    if (CharCount(path) <= maxChars) return path;
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString fileName = path.mid(slash + 1);
    const QString ellipsis = QStringLiteral("/...");
    // The 1 is the slash before the name: "memo.txt" needs 8 + 4 + 1 = 13. Passing this test also
    // guarantees that the loop below stops at the last slash.
    if (CharCount(fileName) + CharCount(ellipsis) + 1 > maxChars) return fileName;
    // Drop leading folders until "/..." and the rest fit; the loop ends at "/name" at the latest.
    qsizetype tail = path.indexOf(u'/');
    // With maxChars 24, "/home/user/mail/2026/memo.txt" gives 4 + 29, 4 + 24, then 4 + 19 = 23, so
    // the tail starts at "/mail".
    while (CharCount(ellipsis) + CharCount(QStringView(path).mid(tail)) > maxChars)
        tail = path.indexOf(u'/', tail + 1);
    return ellipsis + path.mid(tail);
}

CRecentFileList::CRecentFileList(int size, const QString& section, const QString& entryFormat,
                                 int maxDisplayLength)
    : m_arrNames(static_cast<size_t>(size)),
      m_strSectionName(section),
      m_strEntryFormat(entryFormat),
      m_nMaxDisplayLength(maxDisplayLength) {}

// The search stops short of the last position, which is overwritten whether or not it holds the
// path. At least one position must exist.
void CRecentFileList::Add(const QString& pathName) {
    const QString fullPath = RecentFileFullPath(pathName);
    // A listed path moves to the top; otherwise the last position is given up.
    size_t match = 0;
    while (match < m_arrNames.size() - 1 && m_arrNames[match] != fullPath) ++match;
    for (; match > 0; --match) m_arrNames[match] = m_arrNames[match - 1];
    m_arrNames[0] = fullPath;
}

void CRecentFileList::Remove(int index) {
    if (index < 0 || index >= GetSize()) return;
    for (size_t i = static_cast<size_t>(index); i + 1 < m_arrNames.size(); ++i)
        m_arrNames[i] = m_arrNames[i + 1];
    m_arrNames.back().clear();
}

void CRecentFileList::ReadList(QSettings& profile) {
    profile.beginGroup(m_strSectionName);
    for (size_t i = 0; i < m_arrNames.size(); ++i) {
        const QString key = EntryName(m_strEntryFormat, static_cast<int>(i) + 1);
        // A missing key yields an empty string, so nothing held before the read survives.
        m_arrNames[i] = profile.value(key).toString();
    }
    profile.endGroup();
}

void CRecentFileList::WriteList(QSettings& profile) const {
    // Otherwise the key of a position that is now empty would keep its old path and return with
    // the next ReadList.
    profile.remove(m_strSectionName);
    profile.beginGroup(m_strSectionName);
    for (size_t i = 0; i < m_arrNames.size(); ++i) {
        if (!m_arrNames[i].isEmpty())
            profile.setValue(EntryName(m_strEntryFormat, static_cast<int>(i) + 1), m_arrNames[i]);
    }
    profile.endGroup();
}

QString CRecentFileList::GetDisplayName(int index, const QString& currentDir) const {
    const QString& path = (*this)[index];
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString fileName = path.mid(slash + 1);
    // For "/memo.txt" the slash is at 0 and left(0) would be empty, which cannot equal the cleaned
    // root "/".
    const QString folder = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    if (folder == QDir::cleanPath(currentDir)) return fileName;
    return AbbreviatePath(path, m_nMaxDisplayLength);
}

QStringList CRecentFileList::MenuTexts(const QString& currentDir) const {
    QStringList texts;
    for (int i = 0; i < GetSize() && !(*this)[i].isEmpty(); ++i) {
        QString name = GetDisplayName(i, currentDir);
        // Done before the prefix is added, so that the prefix keeps its single "&" as the
        // mnemonic.
        name.replace(u'&', QLatin1String("&&"));
        texts << QStringLiteral("&%1 ").arg(i + 1) + name;
    }
    return texts;
}
