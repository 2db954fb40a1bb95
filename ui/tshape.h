// TShape, the preview and the sixteen swatches.
#pragma once

#include "channels.h"

#include <QColor>
#include <QWidget>

// The preview and the swatches: a rectangle or a rounded rectangle with a 1-pixel black outline
// and a solid fill. The whole box takes presses, the corners outside a rounded outline included.
class TShape : public QWidget, public Colour::FillTarget
{
    Q_OBJECT
    Q_PROPERTY(ShapeType shape READ shape WRITE setShape)
    Q_PROPERTY(QColor brushColor READ brushColor WRITE setBrushColor)

public:
    enum ShapeType { stRectangle, stRoundRect };
    Q_ENUM(ShapeType)

    explicit TShape(QWidget *parent = nullptr);

    ShapeType shape() const { return m_shape; }
    void setShape(ShapeType shape);

    QColor brushColor() const;
    void setBrushColor(const QColor &colour);

    Colour::TColor fill() const override { return m_fill; }
    void setFill(Colour::TColor colour) override;

signals:
    // Any of the left, right and middle buttons, and the second press of a double click.
    void mouseDown();
    // Only on a real change, so that every emission is a write somebody could see.
    void fillChanged(Colour::TColor colour);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    ShapeType m_shape = stRectangle;
    Colour::TColor m_fill = 0xFFFFFF;
};
