#pragma once

#include <QProxyStyle>

// Fusion with the app's own chevrons, clear buttons and outlined combo boxes. A style sheet rule
// on a combo box would take over its drop-down arrow, which style sheets can only draw from image
// files, so combo boxes are drawn here to match the text fields of the style sheet. Fusion's clear
// button is a bitmap, and reading the first bitmap loads every image format plugin, which would
// hold up the first window of every start. Scroll areas are no Tab stops: they only hold controls,
// and focused themselves they would show no ring.
class AppStyle : public QProxyStyle
{
    Q_OBJECT

public:
    AppStyle();

    using QProxyStyle::polish;
    void polish(QWidget* widget) override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
