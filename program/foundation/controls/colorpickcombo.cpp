/*
 * Each item carries its ARGB value as an unsigned int in its data, and selecting and reading go by
 * that value, while the names are only for display. The constructor adds the optional no-colour
 * item and then the standard colours. AssignGPColor searches the data and appends an item for a
 * value it does not find, so the list can grow while in use.
 */
#include "foundation/controls/colorpickcombo.h"

#include "foundation/ovuil.h"

#include <QPainter>
#include <QPixmap>

namespace {

struct StandardColor {
    const char* key;
    QRgb rgb;
};

constexpr StandardColor kStandard[] = {
    {"clBlack", 0xFF000000},  {"clMaroon", 0xFF800000},  {"clGreen", 0xFF008000}, {"clOlive", 0xFF808000},
    {"clNavy", 0xFF000080},   {"clPurple", 0xFF800080},  {"clTeal", 0xFF008080},  {"clGray", 0xFF808080},
    {"clSilver", 0xFFC0C0C0}, {"clRed", 0xFFFF0000},     {"clLime", 0xFF00FF00},  {"clYellow", 0xFFFFFF00},
    {"clBlue", 0xFF0000FF},   {"clFuchsia", 0xFFFF00FF}, {"clAqua", 0xFF00FFFF},  {"clWhite", 0xFFFFFFFF},
};

QIcon swatch(QRgb argb)
{
    QPixmap pm(16, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    if (qAlpha(argb) != 0)
        p.fillRect(pm.rect(), QColor::fromRgba(argb));
    p.setPen(Qt::gray);
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return QIcon(pm);
}

} // namespace

TColorPickCombo::TColorPickCombo(QWidget* parent, bool allowNoColor) : QComboBox(parent), allowNoColor_(allowNoColor)
{
    if (allowNoColor_)
        addColor(0, LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("COLOR_NONE"), QStringLiteral("None")));
    for (const StandardColor& c : kStandard) {
        // For clBlack the text is looked up as CLBLACK, with Black as the fallback.
        const QString key = QLatin1String(c.key);
        addColor(c.rgb, LocalizedText(QStringLiteral("UI_LABELS"), key.toUpper(), key.mid(2)));
    }
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit colorChanged(); });
}

int TColorPickCombo::addColor(QRgb argb, const QString& name)
{
    addItem(swatch(argb), name, QVariant::fromValue<uint>(argb));
    return count() - 1;
}

void TColorPickCombo::AssignGPColor(QRgb argb)
{
    if (qAlpha(argb) == 0 && !allowNoColor_) {
        setCurrentIndex(-1);
        return;
    }
    // Alpha 0 is one value whatever the other bits: 0x00FFFFFF becomes 0, the data of the
    // no-colour item.
    if (qAlpha(argb) == 0)
        argb = 0;
    // Alpha takes part in the match, so 0x80FF0000 does not find clRed and gets its own item,
    // named #FF0000.
    int i = findData(QVariant::fromValue<uint>(argb));
    if (i < 0)
        i = addColor(argb, QColor::fromRgba(argb).name(QColor::HexRgb).toUpper());
    setCurrentIndex(i);
}

QRgb TColorPickCombo::ReadGPColor() const { return currentIndex() < 0 ? 0 : static_cast<QRgb>(currentData().toUInt()); }
