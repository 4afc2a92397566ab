#pragma once
// A drop-down list of colours, each shown as a swatch with its name: the
// standard colours, and any other colour as an item of its own once it is
// set. Colours are ARGB; an alpha of 0 means no colour (offered only when
// AllowNoColor is set).

#include <QColor>
#include <QComboBox>

class TColorPickCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TColorPickCombo(QWidget* parent = nullptr, bool allowNoColor = false);

    // Selects the colour, adding it when it is not in the list.
    void AssignGPColor(QRgb argb);
    // The selected colour with alpha; 0 for no colour.
    QRgb ReadGPColor() const;

signals:
    void colorChanged();

private:
    int addColor(QRgb argb, const QString& name);
    bool allowNoColor_;
};
