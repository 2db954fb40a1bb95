// The window the benchmarks weigh Huevane's against: the same one from stock Qt widgets.
#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QScrollBar;

// The window as a plain Qt program would build it: the same size, place, controls, texts and
// fonts, with stock widgets and no logic of ours. What it costs is what the toolkit costs.
struct FloorWindow
{
    QWidget *window = nullptr;
    QFrame *preview = nullptr;
    QFrame *swatches[16] = {};
    QScrollBar *sliders[3] = {};
    QLabel *code = nullptr;
};

// fitLabels: each label's box made the extent of its text (adjustSize()), as Huevane's are;
// it needs the labels' font before the window can be shown.
FloorWindow buildFloorWindow(bool fitLabels = false);
