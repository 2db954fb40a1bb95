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

FloorWindow buildFloorWindow();
