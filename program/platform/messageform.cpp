/*
 * Lays out the message dialog by hand and turns a click into an answer. The constructor measures
 * the text and captions first, then gives the icon, message, buttons and check box fixed
 * positions. A click on a button with a modal result ends the dialog with that result, and
 * answer() reads it together with the check box once exec() has returned. Escape and the close box
 * go through the cancel button, so they end in the same way. The help handler is one setting
 * shared by all dialogs and must be set before a dialog is built for its Help button to appear.
 */
#include "platform/messageform.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <cmath>

namespace ov {

namespace {

TMessageForm::HelpHandler& helpHandler()
{
    // Created at the first call, so setting it does not depend on the order of static
    // initialisation.
    static TMessageForm::HelpHandler handler;
    return handler;
}

} // namespace
namespace {

// Multiply then divide, rounded half away from zero (as dialog units are).
int mulDiv(int a, int b, int c) { return static_cast<int>(std::lround(static_cast<double>(a) * b / c)); }

QString kindCaption(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning: return QStringLiteral("Warnung");
    case MessageKind::Error: return QStringLiteral("Fehler");
    case MessageKind::Information: return QStringLiteral("Informationen");
    case MessageKind::Confirmation: return QStringLiteral("Bestätigen");
    case MessageKind::Custom: break;
    }
    return QApplication::applicationName();
}

QStyle::StandardPixmap kindIcon(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning: return QStyle::SP_MessageBoxWarning;
    case MessageKind::Error: return QStyle::SP_MessageBoxCritical;
    case MessageKind::Information: return QStyle::SP_MessageBoxInformation;
    default: return QStyle::SP_MessageBoxQuestion;
    }
}

} // namespace

TMessageForm::TMessageForm(const MessageRequest& r, QWidget* parent) : QDialog(parent)
{
    setFont(QApplication::font("QMessageBox"));
    setWindowTitle(kindCaption(r.kind));
    if (r.background != clDefault) {
        QPalette p = palette();
        p.setColor(QPalette::Window, ColorToQColor(r.background));
        setPalette(p);
        setAutoFillBackground(true);
    }

    const QFontMetrics fm(font());
    // The 52 letters give an average width in whole pixels. With averages of 7 by 16, the side
    // margin is 8 * 7 / 4 = 14 and the least button width 50 * 7 / 4 = 87.5, rounded to 88.
    const int avgW = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
    const int avgH = fm.height();
    const int hMargin = mulDiv(8, avgW, 4);
    const int vMargin = mulDiv(8, avgH, 8);
    const int hSpacing = mulDiv(10, avgW, 4);
    const int vSpacing = mulDiv(10, avgH, 8);
    const int buttonHeight = mulDiv(14, avgH, 8);
    const int buttonSpacing = mulDiv(4, avgW, 4);
    int buttonWidth = mulDiv(50, avgW, 4);

    // The caption list may be shorter than the bit number; a missing and an empty entry both fall
    // back to the button's name.
    auto captionOf = [&](int bit) {
        const QString c = bit < r.buttonCaptions.size() ? r.buttonCaptions.at(bit) : QString();
        return c.isEmpty() ? MessageButtonName(bit) : c;
    };
    // Without a help handler a Help button would do nothing.
    const unsigned shown = helpHandler() ? r.buttons : r.buttons & ~static_cast<unsigned>(mbHelp);
    int buttonCount = 0;
    // Stops at bit 10, so the two check box bits above it neither count nor widen the buttons. All
    // buttons share the width of the widest caption.
    for (int bit = 0; bit < kMessageButtonCount; ++bit) {
        if (shown & (1u << bit)) {
            ++buttonCount;
            buttonWidth = qMax(buttonWidth, fm.horizontalAdvance(QString(captionOf(bit)).remove(u'&')) + 8);
        }
    }

    const QScreen* screen = QApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 1024;
    // The text wraps at half the screen's width; the rectangle's height of 0 sets no limit, and
    // the measured height sizes the dialog.
    const QRect textRect = fm.boundingRect(QRect(0, 0, screenWidth / 2, 0), Qt::TextWordWrap, r.text);
    const bool hasIcon = r.kind != MessageKind::Custom;
    int blockW = textRect.width();
    int blockH = textRect.height();
    if (hasIcon) {
        blockW += 32 + hSpacing;
        blockH = qMax(blockH, 32);
    }
    // Three buttons of 88 with gaps of 7 take 3 * 88 + 2 * 7 = 278. The qMax keeps a dialog
    // without buttons from getting a negative gap.
    const int groupW = buttonCount * buttonWidth + qMax(0, buttonCount - 1) * buttonSpacing;
    const int clientW = qMax(blockW, groupW) + 2 * hMargin;
    int clientH = blockH + buttonHeight + vSpacing + 2 * vMargin;

    if (hasIcon) {
        auto* icon = new QLabel(this);
        icon->setPixmap(style()->standardIcon(kindIcon(r.kind)).pixmap(32, 32));
        icon->setGeometry(hMargin, vMargin, 32, 32);
    }
    message_ = new QLabel(r.text, this);
    message_->setObjectName(QStringLiteral("Message"));
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText);
    const int textLeft = hasIcon ? hMargin + 32 + hSpacing : hMargin;
    if (layoutDirection() == Qt::RightToLeft)
        message_->setGeometry(clientW - textLeft - textRect.width(), vMargin, textRect.width(), textRect.height());
    else
        message_->setGeometry(textLeft, vMargin, textRect.width(), textRect.height());

    int x = (clientW - groupW) / 2;
    const int top = blockH + vMargin + vSpacing;
    for (int bit = 0; bit < kMessageButtonCount; ++bit) {
        if (!(shown & (1u << bit)))
            continue;
        auto* b = new QPushButton(captionOf(bit), this);
        // The object name is the internal name, so a button can be found whatever its caption
        // says.
        b->setObjectName(MessageButtonName(bit));
        // Push buttons in a dialog are auto-default, which would let Enter follow the focus; here
        // it stays with the default button.
        b->setAutoDefault(false);
        b->setGeometry(x, top, buttonWidth, buttonHeight);
        x += buttonWidth + buttonSpacing;
        // Indexed by bit number; entries of buttons not shown stay null, and later users must
        // check for that.
        buttons_[bit] = b;
        const int result = MessageButtonResult(bit);
        if ((1u << bit) == mbHelp)
            connect(b, &QPushButton::clicked, this, [context = r.helpContext] {
                // Looked up again at the click, since the handler may have been cleared while the
                // dialog is open. Help leaves the dialog open.
                if (helpHandler())
                    helpHandler()(context);
            });
        else if (result != mrNone)
            connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        if (bit == r.defaultButton) {
            b->setDefault(true);
            default_ = b;
        }
    }
    // Cancel comes first, then No, then OK. A Yes/No question is thus cancelled as No, and one
    // with none of the three has no cancel button.
    cancel_ = buttons_[3] ? buttons_[3] : buttons_[1] ? buttons_[1] : buttons_[2];

    if (r.buttons & (mbDoNotAskAgain | mbDoNotShowAgain)) {
        checkbox_ = new QCheckBox(r.checkBoxCaption, this);
        checkbox_->setObjectName(QStringLiteral("Checkbox"));
        const int cbH = checkbox_->sizeHint().height();
        clientH += cbH;
        checkbox_->setGeometry(5, clientH - 20, clientW - 10, cbH);
    }
    // The children have absolute positions and no layout, so a resize would not rearrange them.
    setFixedSize(clientW, clientH);
    setWindowTitle(r.caption);
}

void TMessageForm::SetHelpHandler(HelpHandler handler) { helpHandler() = std::move(handler); }

// Drops the "&" of the shortcuts and puts three blanks after each caption, so Yes and No give "Yes
// No   ".
QString TMessageForm::clipboardText() const
{
    const QString divider = QStringLiteral("---------------------------\r\n");
    QString buttons;
    for (auto* b : buttons_) {
        if (b)
            buttons += QString(b->text()).remove(u'&') + QStringLiteral("   ");
    }
    return divider + windowTitle() + QStringLiteral("\r\n") + divider + message_->text() + QStringLiteral("\r\n") +
        divider + buttons + QStringLiteral("\r\n") + divider;
}

// Meaningful only after exec(). Without a check box, `checked` is false.
MessageAnswer TMessageForm::answer() const { return MessageAnswer{result(), checkbox_ && checkbox_->isChecked()}; }

void TMessageForm::keyPressEvent(QKeyEvent* event)
{
    // The modifiers must be Ctrl alone; other keys, Escape among them, go to QDialog, which calls
    // reject() for Escape.
    if (event->key() == Qt::Key_C && event->modifiers() == Qt::ControlModifier) {
        QApplication::beep();
        QApplication::clipboard()->setText(clipboardText());
        return;
    }
    QDialog::keyPressEvent(event);
}

// The click runs the slot connected in the constructor, so the dialog ends with that button's own
// result, such as mrNo (7), and not with QDialog::Rejected (0).
void TMessageForm::reject()
{
    // Escape and the close box act as the cancel button; without one the
    // dialog stays open.
    if (cancel_)
        cancel_->click();
}

void TMessageForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // When the default bit names no shown button, default_ is null and the focus stays where Qt
    // puts it.
    if (default_)
        default_->setFocus();
}

} // namespace ov
