/*
 * Connects the platform's controls to Qt widgets and converts values between the two. MakePeer
 * pairs a control's outer widget with the container that holds its children. Bind stores a control
 * pointer on a widget as a dynamic property, and ControlOf reads it back from the nearest marked
 * ancestor. The remaining functions convert text, tool tips, colours, fonts and modifier or button
 * states in each direction.
 */
#include "platform/qt/Peer.h"

#include "platform/DisplayText.h"

#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVariant>

namespace plat::qtbridge {

namespace {
// Bind writes this property and ControlOf reads it; the name must match for the lookup to work.
constexpr const char* kControlProperty = "platControl";
}

std::unique_ptr<ControlPeer> MakePeer(QWidget* widget, QWidget* container) {
  auto peer = std::make_unique<ControlPeer>();
  peer->widget = widget;
  peer->container = container;
  return peer;
}

QWidget* ContainerOf(Control& parent) { return parent.Peer().Container(); }

void Bind(QWidget* widget, Control* control) {
  // Even a null control makes a valid property, so the walk in ControlOf stops at this widget and
  // never reaches its parent.
  widget->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(control)));
}

// A widget marked with a null control belongs to a control being destroyed:
// its events reach nobody, not even the control's parent.
Control* ControlOf(const QWidget* widget) {
  // The nearest marked ancestor wins, so unmarked inner widgets of a control resolve to that
  // control.
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    QVariant v = w->property(kControlProperty);
    if (v.isValid()) return static_cast<Control*>(v.value<void*>());
  }
  return nullptr;
}

QString ToQt(const std::string& bytes) { return QString::fromStdString(DisplayUtf8(bytes)); }

std::string FromQt(const QString& text) { return text.toStdString(); }

QString ToolTipText(const std::string& bytes) {
  const QString text = ToQt(bytes);
  // Text that Qt would render as rich text is escaped into preformatted HTML, so markup-like
  // characters show literally; FromToolTip undoes this.
  return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

std::string FromToolTip(const QString& tip) {
  // A rich-text tip is turned back into plain text; any other tip passes through unchanged.
  return FromQt(Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip);
}

QColor ToQColor(Color color) { return QColor(RedOf(color), GreenOf(color), BlueOf(color)); }

Color FromQColor(const QColor& color) { return RGB(color.red(), color.green(), color.blue()); }

QFont ToQFont(const Font& font) {
  QFont f(ToQt(font.name));
  // A size of zero or below falls back to 8 points.
  f.setPointSize(font.size > 0 ? font.size : 8);
  f.setBold((font.style & fsBold) != 0);
  f.setItalic((font.style & fsItalic) != 0);
  f.setUnderline((font.style & fsUnderline) != 0);
  f.setStrikeOut((font.style & fsStrikeOut) != 0);
  return f;
}

Font FromQFont(const QFont& f, Color color) {
  Font font;
  font.name = FromQt(f.family());
  font.size = f.pointSize();
  font.color = color;
  // Each of the four style flags maps to one bit, packed into a byte.
  font.style = static_cast<std::uint8_t>((f.bold() ? fsBold : 0) | (f.italic() ? fsItalic : 0) |
                                         (f.underline() ? fsUnderline : 0) | (f.strikeOut() ? fsStrikeOut : 0));
  return font;
}

ShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  ShiftState s = 0;
  if (modifiers & Qt::ShiftModifier) s |= ssShift;
  if (modifiers & Qt::AltModifier) s |= ssAlt;
  if (modifiers & Qt::ControlModifier) s |= ssCtrl;
  // Mouse buttons go into the same set as the keys, so one value carries both.
  if (buttons & Qt::LeftButton) s |= ssLeft;
  if (buttons & Qt::RightButton) s |= ssRight;
  if (buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

// Only the keyboard bits carry over; button bits in `shift` are ignored.
Qt::KeyboardModifiers ModifiersOf(ShiftState shift) {
  Qt::KeyboardModifiers m;
  if (shift & ssShift) m |= Qt::ShiftModifier;
  if (shift & ssAlt) m |= Qt::AltModifier;
  if (shift & ssCtrl) m |= Qt::ControlModifier;
  return m;
}

}  // namespace plat::qtbridge
