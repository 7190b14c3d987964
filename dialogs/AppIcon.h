#pragma once
// The application icon: "カナ" over three wave crests, blue and cyan, drawn at 32 x 32 and
// 16 x 16 pixels (res/kotoami-32.xpm, res/kotoami-16.xpm), and from 48 pixels up rendered from
// the scalable image of the same design (res/kotoami.svg).

#include <QIcon>

QIcon KotoamiIcon();
