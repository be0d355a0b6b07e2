// The picture field's two editors: the one-character editor of the Char,
// Boolean and YesNo types, and the mask editor of every other type. Both
// change the text only in picture positions; literals stay where the mask
// puts them. Selection ends that lie past the text (extending to the end puts
// the moving end one past it) are clamped wherever they are used.

#include <algorithm>
#include <cmath>

#include "controls/base/VirEFIntl.h"
#include "controls/base/VirPFModel.h"
#include "controls/base/VirUserData.h"

// Char, Boolean and YesNo fields have a single picture position and go to the one-character
// editor; every other type goes to the mask editor.
void PictureFieldModel::ExecuteEditCommand(TEditMsg& msg, std::uint16_t command) {
  const int t = DataType();
  // A data type at or past kDataTypeCount has no editor, so the command is dropped without any
  // change or repaint.
  if (t >= kDataTypeCount) return;
  if (t == pftChar || t == pftBoolean || t == pftYesNo)
    CharEditor(msg, command);
  else
    MaskEditor(msg, command);
}

// ---- Positions ---------------------------------------------------------------------------

int PictureFieldModel::EndOfEnteredText() const {
  // Scans leftward from the last mask position and returns one past the rightmost non-literal
  // position that holds a non-blank, or 0 when all are blank. For example, with a literal at 2 and
  // the text "12-3  ", positions 5 and 4 are blank and position 3 holds '3', so the result is 4.
  const std::string& text = GetText();
  for (int i = Picture().Length() - 1; i >= 0; --i) {
    if (!Picture().IsLiteral(i) && text[static_cast<std::size_t>(i)] != ' ') return i + 1;
  }
  return 0;
}

// Walks left while the position before p is a picture position at or after the first edit
// position, so the result is the first position of the run that ends just before the caret. For
// example, with a literal at 2 and the caret at 4, p steps to 3 and stops because 2 is a literal.
int PictureFieldModel::RunStart(int caret) const {
  int p = std::min(caret, Picture().Length());
  while (p - 1 >= FirstEditPosition() && !Picture().IsLiteral(p - 1)) --p;
  return p;
}

// Returns the inclusive last position of the run, never past LastPicturePosition; the caret's own
// position is not tested, so a caret on a literal yields the end of the run that follows it.
int PictureFieldModel::RunEnd(int caret) const {
  int p = caret;
  while (p + 1 <= LastPicturePosition() && !Picture().IsLiteral(p + 1)) ++p;
  return p;
}

// Stops on the first picture position, or just past the last picture position or the mask,
// whichever comes first.
int PictureFieldModel::SkipLiteralsRight(int pos) const {
  while (pos <= LastPicturePosition() && pos < Picture().Length() && Picture().IsLiteral(pos)) ++pos;
  return pos;
}

// Never steps below FirstEditPosition, so a literal at the first edit position itself is returned
// unchanged.
int PictureFieldModel::SkipLiteralsLeft(int pos) const {
  while (pos > FirstEditPosition() && pos < Picture().Length() && Picture().IsLiteral(pos)) --pos;
  return pos;
}

// True only when the mask has a decimal point with picture positions after it, which is when
// typing the decimal character aligns the text instead of being typed.
bool PictureFieldModel::DecimalBeforeLast() const {
  const int dot = Picture().DecimalPos();
  return dot >= 0 && dot < LastPicturePosition();
}

// The selection end that equals movingEnd_ follows the new position and the other end stays as the
// anchor; when the two ends cross they are swapped. For example, with 3..7 and the moving end at
// 7, ExtendTo(2) gives 2..3, and the moving end is now the start.
void PictureFieldModel::ExtendTo(int movingEnd) {
  int start = SelStart(), end = SelEnd();
  if (start == movingEnd_)
    start = movingEnd;
  else
    end = movingEnd;
  if (end < start) std::swap(start, end);
  movingEnd_ = movingEnd;
  SetSelectionRaw(start, end);  // clamped to the text
}

// The moving end may lie one past the text, so it is clamped first, then stepped off literals in
// the chosen direction, then kept between the first edit position and one past the last picture
// position.
void PictureFieldModel::CaretToMovingEnd(bool rightOffLiterals) {
  int pos = std::clamp(movingEnd_, 0, Picture().Length());
  if (rightOffLiterals)
    pos = SkipLiteralsRight(pos);
  else
    pos = SkipLiteralsLeft(pos);
  SetCaretRaw(std::clamp(pos, FirstEditPosition(), LastPicturePosition() + 1));
}

// ---- Editing within runs -------------------------------------------------------------------

// Deletes count characters at pos within its run: the rest of the run closes
// up and blanks enter at the run's end.
void PictureFieldModel::DeleteInRun(int pos, int count) {
  // Positions outside the editable range and non-positive counts do nothing; the count is cut to
  // the run's end. The text keeps its length: for a run at 3..6 holding "abcd", pos 4 with count 2
  // removes "bc" and gives "ad  " at 3..6.
  if (pos < FirstEditPosition() || pos > LastPicturePosition() || count <= 0) return;
  const int end = RunEnd(pos) + 1;
  count = std::min(count, end - pos);
  std::string text = GetText();
  text.erase(static_cast<std::size_t>(pos), static_cast<std::size_t>(count));
  text.insert(static_cast<std::size_t>(end - count), static_cast<std::size_t>(count), ' ');
  SetTextRaw(text);
}

// Every picture position in the selection is blanked first; then the blanked span inside the run
// that holds the selection's end is deleted with DeleteInRun, so the rest of that run closes up
// while earlier runs keep their blanks.
void PictureFieldModel::DeleteSelection() {
  const int start = SelStart();
  const int end = std::min(SelEnd(), Picture().Length());
  if (end >= FirstEditPosition() && start <= LastPicturePosition()) {
    std::string text = GetText();
    for (int i = start; i < end; ++i) {
      if (!Picture().IsLiteral(i)) text[static_cast<std::size_t>(i)] = ' ';
    }
    SetTextRaw(text);
    const int runStart = RunStart(SkipLiteralsLeft(end));
    const int from = std::max(start, runStart);
    if (runStart <= LastPicturePosition()) DeleteInRun(from, std::min(end, RunEnd(runStart) + 1) - from);
  }
  // The caret and an empty selection land on the selection's start, moved off literals, or on the
  // first edit position when the selection began before it.
  const int caret = start < FirstEditPosition() ? FirstEditPosition() : SkipLiteralsRight(start);
  SetCaretRaw(caret);
  SetSelectionRaw(caret, caret);
}

// Inside a run, insertion pushes the run right and drops its last character. Unless the
// InsertPushes option is set, a non-blank last character refuses the insertion. The beep flag lets
// pasting refuse without sound.
bool PictureFieldModel::InsertAt(char c, int pos, bool beep) {
  std::string text = GetText();
  const int end = RunEnd(pos);
  if (pos + 1 < Picture().Length() && pos < end) {
    if (!Option(TEntryOption::InsertPushes) && text[static_cast<std::size_t>(end)] != ' ') {
      if (beep && Option(TEntryOption::BeepOnError)) Beep();
      return false;
    }
    text.erase(static_cast<std::size_t>(end), 1);
    text.insert(static_cast<std::size_t>(pos), 1, c);
  } else {
    text[static_cast<std::size_t>(pos)] = c;  // the run's last position: typed over
  }
  SetTextRaw(text);
  // The caret moves to the next picture position, or to one past the last when the insertion was
  // at the last one.
  SetCaretRaw(pos + 1 <= LastPicturePosition() ? SkipLiteralsRight(pos + 1) : pos + 1);
  return true;
}

// c is in and out. For numeric types, the locale decimal character is checked against the mask as
// '.' and written back afterwards, and a '.' is refused when the locale uses another decimal
// character. Control characters below 32 pass only in literal mode, and the previous character
// given to CharIsOK is a blank at a run's start.
bool PictureFieldModel::AcceptTyped(char& c, int pos, bool literalMode) const {
  const bool numeric = IsNumericDataType(DataType());
  const char decimal = Intl().DecimalChar();
  if (numeric && c == '.' && decimal != '.') return false;
  if (numeric && c == decimal) c = '.';
  if (static_cast<unsigned char>(c) < 32 && !literalMode) return false;
  char previous = ' ';
  if (pos > RunStart(pos)) previous = GetText()[static_cast<std::size_t>(pos - 1)];
  if (!CharIsOK(Picture().RulingChar(pos), c, true, previous, MaskContext())) return false;
  if (numeric && c == '.') c = decimal;
  return true;
}

void PictureFieldModel::AlignOnDecimalChar() {
  std::string text = GetText();
  AlignIntegerPart(text, Picture());
  SetTextRaw(text);
  // A caret still in the integer part is moved just past the decimal point, so that typing goes on
  // in the fraction.
  if (CaretPos() <= Picture().DecimalPos()) SetCaretRaw(Picture().DecimalPos() + 1);
}

void PictureFieldModel::TypeChar(TEditMsg& msg) {
  if (!CharacterAllowed()) return;
  SetCharacterFlags(false, false);
  char c = TypedByte(msg.ch);
  if (SelectionLength() > 0) {
    char probe = c;
    // A copy is probed because AcceptTyped may rewrite the character. The selection is deleted
    // only if the character would be taken, so a refused key leaves the selection and its text as
    // they were.
    if (AcceptTyped(probe, SelStart() < FirstEditPosition() ? FirstEditPosition() : SkipLiteralsRight(SelStart()),
                    literalMode_))
      DeleteSelection();
  }
  // When the mask has a fraction part, the decimal character inserts nothing: it aligns the
  // integer part and puts the caret just after the point.
  if (DecimalBeforeLast() && c == Intl().DecimalChar()) {
    AlignOnDecimalChar();
    SetCaretRaw(Picture().DecimalPos() + 1);
    return;
  }
  // A caret left on a literal types into the next picture position.
  SetCaretRaw(SkipLiteralsRight(std::max(CaretPos(), FirstEditPosition())));
  const int caret = CaretPos();
  // There is no picture position left to type into, so only CaretMoveRule runs, with a beep when
  // it returns false.
  if (caret > LastPicturePosition()) {
    if (!CaretMoveRule(caret, ccChar) && Option(TEntryOption::BeepOnError)) Beep();
    return;
  }
  if (!AcceptTyped(c, caret, literalMode_)) {
    if (Option(TEntryOption::BeepOnError)) Beep();
    return;
  }
  // Insert mode pushes the run right (and may refuse); overwrite mode replaces the character and
  // steps over any literals that follow.
  if (InsertMode()) {
    if (!InsertAt(c, caret, true)) return;
  } else {
    std::string text = GetText();
    text[static_cast<std::size_t>(caret)] = c;
    SetTextRaw(text);
    SetCaretRaw(SkipLiteralsRight(caret + 1));
  }
  CaretMoveRule(CaretPos(), ccChar);
}

bool PictureFieldModel::Paste(std::string_view text) {
  // Returns false only when SingleBytePaste gives no bytes; MaskEditor then keeps the selection.
  // Any other paste returns true, even if no character was taken.
  const std::optional<std::string> bytes = SingleBytePaste(text);
  if (!bytes) return false;
  const std::string_view pasted = *bytes;
  const int origin = SelectionLength() > 0 ? SelStart() : CaretPos();
  const TMaskContext context = MaskContext();
  // A substitution literal is compared with the character the user data substitutes for it; any
  // other literal is compared with the text shown at that position.
  auto shownLiteral = [&](int pos) {
    const char c = GetText()[static_cast<std::size_t>(pos)];
    return IsSubstitutionLiteral(Picture().At(pos)) ? UserData().SubstChar(Picture().At(pos)) : c;
  };
  std::size_t i = 0;
  // Skips the leading part of the pasted text that matches the mask's literals from the origin on,
  // or blanks in the float positions, so that a copied field such as "(123) 456" does not try to
  // type its '('.
  for (int pos = origin; i < pasted.size() && pos < Picture().Length(); ++pos, ++i) {
    const bool literal = Picture().IsLiteral(pos) && pasted[i] == shownLiteral(pos);
    if (!literal && !(pasted[i] == ' ' && pos < Picture().FloatCount())) break;
  }
  if (SelectionLength() > 0) DeleteSelection();
  std::string rest(pasted.substr(i));
  // Numeric texts drop every blank, so thousands gaps or padding in the pasted text never stop the
  // insertion.
  if (IsNumericDataType(DataType()) || Picture().NumericStyle()) std::erase(rest, ' ');
  const char decimal = Intl().DecimalChar();
  std::size_t k = 0;
  // Characters the mask refuses are skipped without a beep. The loop ends when the text runs out
  // or the caret passes the last picture position.
  while (k < rest.size() && CaretPos() <= LastPicturePosition()) {
    char c = rest[k++];
    if (DecimalBeforeLast() && c == decimal) {
      AlignOnDecimalChar();
      continue;
    }
    // With a fraction part, a '.' that is not the locale decimal character is dropped instead of
    // being typed.
    if (DecimalBeforeLast() && c == '.') continue;
    const int former = CaretPos();
    if (CharIsOK(Picture().RulingChar(former), c, true, 0, context)) InsertAt(c, former, false);
    // Pasted characters that repeat the literals after the position just filled are consumed, so
    // that with a literal '-' at 2, pasting "12-34" takes the '-' as that literal.
    for (int q = former + 1; k < rest.size() && q < Picture().Length() && Picture().IsLiteral(q); ++q) {
      if (rest[k] != shownLiteral(q)) break;
      ++k;
    }
  }
  return true;
}

// ---- Words -----------------------------------------------------------------------------------------

void PictureFieldModel::WordLeft() {
  const std::string& text = GetText();
  // Starts on the character left of the caret, off literals. It first skips back over blanks and
  // the unentered tail, then back to the start of that word, and never goes before the run's
  // start.
  int p = SkipLiteralsLeft(CaretPos() - 1);
  const int start = RunStart(p);
  const int entered = EndOfEnteredText();
  while (p > start && (p >= entered || text[static_cast<std::size_t>(p)] == ' ')) --p;
  while (p > start && text[static_cast<std::size_t>(p - 1)] != ' ') --p;
  SetCaretRaw(p);
}

void PictureFieldModel::WordRight() {
  const std::string& text = GetText();
  const int entered = EndOfEnteredText();
  int p = CaretPos();
  // At or past the entered text, the caret jumps to the next run's start. When that start is not
  // before the last picture position, CaretMoveRule is told instead and the caret stays at the
  // run's end.
  if (p >= entered) {
    p = RunEnd(p) + 1;
    if (p < LastPicturePosition()) {
      SetCaretRaw(SkipLiteralsRight(p));
    } else {
      CaretMoveRule(p, ccWordRight);
      SetCaretRaw(p - 1);
    }
    return;
  }
  if (text[static_cast<std::size_t>(p)] != ' ') ++p;
  const int end = RunEnd(p);
  while (p <= end && text[static_cast<std::size_t>(p)] != ' ') ++p;
  while (p <= end && text[static_cast<std::size_t>(p)] == ' ') ++p;
  // Skips the current word and its trailing blanks within the run. When that reaches the last
  // picture position, the caret goes to the end of the entered text.
  SetCaretRaw(p < LastPicturePosition() ? SkipLiteralsRight(p) : entered);
}

// ---- Today and now -------------------------------------------------------------------------------

void PictureFieldModel::CompleteDateTime(std::uint16_t command) {
  const bool date = command == ccCompleteDate;
  // Only ccCompleteDate on a Date field and ccCompleteTime on a Time field do anything.
  if (DataType() != (date ? pftDate : pftTime)) return;
  std::string filled = date ? Intl().DateToText(Mask(), Clock.today()) : Intl().TimeToText(Mask(), Clock.now());
  // Padded with blanks or cut to the picture length, so that the copy below indexes it position
  // for position with the text.
  filled.resize(static_cast<std::size_t>(Picture().Length()), ' ');
  // A selection of the whole field takes the whole of today's date or the current time; otherwise
  // only the run under the caret (one part, such as the day) is copied from it.
  if (SelStart() == 0 && SelEnd() >= MaxLength()) {
    SetTextRaw(filled);
    MoveCaretToEnd();
    return;
  }
  if (SelectionLength() > 0) SetCaretRaw(std::max(SkipLiteralsRight(SelStart()), FirstEditPosition()));
  const int caret = CaretPos();
  if (caret <= LastPicturePosition()) {
    std::string text = GetText();
    const int start = RunStart(caret), end = RunEnd(caret);
    for (int i = start; i <= end; ++i) text[static_cast<std::size_t>(i)] = filled[static_cast<std::size_t>(i)];
    SetTextRaw(text);
  }
  // The caret then moves to the next run, or on by WordRight when it was already at or past the
  // entered text.
  if (caret >= EndOfEnteredText()) {
    WordRight();
    return;
  }
  const int after = RunEnd(caret) + 1;
  SetCaretRaw(after < LastPicturePosition() ? SkipLiteralsRight(after) : EndOfEnteredText());
}

// ---- Mouse -------------------------------------------------------------------------------------------

void PictureFieldModel::MouseCommand(const TEditMsg& msg, std::uint16_t command, bool shift) {
  const int under = CharacterUnderMouse(msg.x);
  // Compared before any change: a point left of the former moving end makes the caret step right
  // off literals, and otherwise left.
  const bool wentLeft = under < movingEnd_;
  if (command == efc::DoubleClick) {
    const int t = DataType();
    // A double click selects the whole text in the real types (pftReal to pftSingle) and one word
    // in all others.
    if (t >= pftReal && t <= pftSingle) {
      SetSelectionRaw(0, MaxLength());
    } else {
      const int at = std::min(under, MaxLength() - 1);
      SetSelectionRaw(WordStartAt(at), WordEndAt(at));
    }
    movingEnd_ = SelEnd();
    CaretToMovingEnd(false);
    return;
  }
  // A caret left in the blank tail is pulled back to the end of the entered text, so a click after
  // the value lands just after its last character.
  auto pullBack = [this] {
    if (CaretPos() > EndOfEnteredText()) SetCaretRaw(SkipLiteralsRight(EndOfEnteredText()));
  };
  if (command == efc::MouseMove) {
    ExtendTo(under);
    CaretToMovingEnd(wentLeft);
    if (SelectionLength() == 0) pullBack();
    return;
  }
  if (shift) {
    int start = SelStart(), end = SelEnd();
    // With a selection, a shift-click moves its end when the point is after the start, and its
    // start otherwise. Without one, the selection spans the caret and the point.
    if (SelectionLength() > 0) {
      if (under > start)
        end = under;
      else
        start = under;
    } else {
      start = std::min(CaretPos(), under);
      end = std::max(CaretPos(), under);
    }
    movingEnd_ = under;
    SetSelectionRaw(start, end);
    CaretToMovingEnd(wentLeft);
    return;
  }
  movingEnd_ = under;
  CaretToMovingEnd(true);
  SetSelectionRaw(CaretPos(), CaretPos());
  pullBack();
}

// ---- The mask editor ---------------------------------------------------------------------------------

void PictureFieldModel::MaskEditor(TEditMsg& msg, std::uint16_t command) {
  // Literal mode lets the next typed control characters through AcceptTyped. It stays on through
  // typed characters until any other command clears it.
  if (command == ccCtrlChar) {
    literalMode_ = true;
    SetCharacterFlags(false, CharacterAllowed());
    return;
  }
  if (command == ccNotCommand) {
    ArmCharacter();
    return;
  }
  // The snapshot of text, caret and selection is what FinishCommand and the decimal alignment
  // below compare against.
  const TCommandStart start = CommandStart();
  if (!StrippedMark()) {
    PrepareForConversion();
    if (StrippedMark()) RepaintField();
  }
  if (command != ccChar) literalMode_ = false;
  SetCharacterFlags(false, CharacterAllowed());

  bool processed = true;
  bool refused = false;  // a refused paste keeps the selection
  const bool hasSelection = SelectionLength() > 0;
  switch (command) {
    case ccChar: TypeChar(msg); break;
    case ccBack:
      if (hasSelection) {
        DeleteSelection();
      } else if (CaretPos() > FirstEditPosition()) {
        // Backspace steps left over literals. It deletes only inside the entered text; in the
        // blank tail it just moves the caret.
        SetCaretRaw(SkipLiteralsLeft(CaretPos() - 1));
        if (CaretPos() < EndOfEnteredText()) DeleteInRun(CaretPos(), 1);
      }
      break;
    case ccDel:
      if (hasSelection)
        DeleteSelection();
      else if (CaretPos() < EndOfEnteredText())
        DeleteInRun(CaretPos(), 1);
      break;
    case ccDelWord:
      if (hasSelection) {
        DeleteSelection();
      } else if (CaretPos() < EndOfEnteredText()) {
        const std::string& text = GetText();
        // Deletes from the caret to the end of the word and the blanks after it, never past the
        // run's end.
        const int end = RunEnd(CaretPos());
        int p = CaretPos();
        while (p <= end && text[static_cast<std::size_t>(p)] != ' ') ++p;
        while (p <= end && text[static_cast<std::size_t>(p)] == ' ') ++p;
        DeleteInRun(CaretPos(), p - CaretPos());
      }
      break;
    case ccDelBol: {
      const int runStart = RunStart(CaretPos());
      // Deletes from the run's start up to the caret, so the rest of the run closes up to the left
      // and the caret sits on the run's start.
      if (CaretPos() <= LastPicturePosition()) DeleteInRun(runStart, CaretPos() - runStart);
      SetCaretRaw(runStart);
      break;
    }
    case ccDelEol:
      // From the caret to the run's end, its last position included.
      if (CaretPos() <= LastPicturePosition()) {
        // Blanks the run's remaining positions without closing up, and leaves the caret where it
        // was.
        std::string text = GetText();
        for (int i = CaretPos(); i <= RunEnd(CaretPos()); ++i) text[static_cast<std::size_t>(i)] = ' ';
        SetTextRaw(text);
      }
      break;
    case ccDelLine: {
      MoveCaretToStart();
      // Blanks every picture position from wherever MoveCaretToStart left the caret to the last
      // picture position; literals stay.
      std::string text = GetText();
      for (int i = CaretPos(); i <= LastPicturePosition(); ++i) {
        if (!Picture().IsLiteral(i)) text[static_cast<std::size_t>(i)] = ' ';
      }
      SetTextRaw(text);
      break;
    }
    case ccCut:
      // Cut only removes the selection from the text here; copy changes nothing.
      if (hasSelection) DeleteSelection();
      break;
    case ccCopy: break;
    case ccPaste: refused = !Paste(msg.text); break;
    case ccRestore:
      Restore();
      ClearStrippedMark();
      break;
    case ccIns: SetInsertMode(!InsertMode()); break;
    case ccHome: SetCaretRaw(FirstEditPosition()); break;
    case ccEnd: MoveCaretToEnd(); break;
    case ccUp:
    case ccDown:
      // An arrow that ArrowUpDown does not handle falls through as a left or right move.
      if (ArrowUpDown(command) != TArrowAction::None) break;
      command = command == ccUp ? ccLeft : ccRight;
      [[fallthrough]];
    case ccLeft:
    case ccRight:
      if (command == ccLeft) {
        // At the first edit position a left move goes to CaretMoveRule with -1, and past the last
        // picture position a right move goes with LastPicturePosition() + 1.
        if (CaretPos() > FirstEditPosition())
          SetCaretRaw(SkipLiteralsLeft(CaretPos() - 1));
        else
          CaretMoveRule(-1, command);
      } else if (CaretPos() <= LastPicturePosition()) {
        SetCaretRaw(SkipLiteralsRight(CaretPos() + 1));
      } else {
        CaretMoveRule(LastPicturePosition() + 1, command);
      }
      break;
    case ccWordLeft:
      if (CaretPos() == FirstEditPosition())
        CaretMoveRule(-1, command);
      else
        WordLeft();
      break;
    case ccWordRight: WordRight(); break;
    case ccInc: IncreaseValue(true, 1); break;
    case ccDec: DecreaseValue(true, 1); break;
    case ccExtendLeft:
      // These early returns skip settling and FinishCommand entirely.
      if (movingEnd_ <= 0) return;  // nothing changes, nothing is repainted
      ExtendTo(movingEnd_ - 1);
      CaretToMovingEnd(true);
      break;
    case ccExtendRight:
      if (movingEnd_ >= MaxLength()) return;
      ExtendTo(movingEnd_ + 1);
      CaretToMovingEnd(false);
      break;
    case ccExtendHome:
      ExtendTo(0);
      SetCaretRaw(FirstEditPosition());
      break;
    case ccExtendEnd:
      MoveCaretToEnd();
      // The moving end goes one past the text, and SetSelectionRaw clamps it.
      ExtendTo(MaxLength() + 1);
      break;
    case ccExtWordLeft:
      if (movingEnd_ <= 0) return;
      ExtendTo(WordStartAt(movingEnd_ - 1));
      CaretToMovingEnd(true);
      break;
    case ccExtWordRight:
      if (movingEnd_ >= MaxLength()) return;
      ExtendTo(std::min(WordEndAt(movingEnd_ + 1), MaxLength()));
      CaretToMovingEnd(false);
      break;
    case ccCompleteDate:
    case ccCompleteTime: CompleteDateTime(command); break;
    case efc::MouseDown:
    case efc::MouseMove:
    case efc::DoubleClick: MouseCommand(msg, command, msg.shift); break;
    case ccBadSequence:
    case ccPartialSequence: break;
    default:
      // An unknown command is left unprocessed with the first character flag set, and the method
      // returns before the selection is settled.
      processed = false;
      SetCharacterFlags(true, CharacterAllowed());
      break;
  }
  if (!processed) return;
  const bool keep = SettleSelection(command, msg.shift, refused);
  // A caret that crossed the decimal point aligns the part it left.
  if (DecimalBeforeLast()) {
    const int dot = Picture().DecimalPos();
    std::string text = GetText();
    if (start.caret <= dot && CaretPos() > dot)
      AlignIntegerPart(text, Picture());
    else if (start.caret > dot && CaretPos() <= dot)
      AlignFraction(text, Picture());
    SetTextRaw(text);
  }
  FinishCommand(start, keep);
}

bool PictureFieldModel::SettleSelection(std::uint16_t command, bool shift, bool refusedPaste) {
  SetCharacterFlags(false, false);
  // Unless KeepsSelection allows it, or the paste was refused, the selection collapses onto the
  // caret and the moving end follows it.
  const bool keep = refusedPaste || KeepsSelection(command, shift);
  if (!keep) {
    SetSelectionRaw(CaretPos(), CaretPos());
    movingEnd_ = CaretPos();
  }
  return keep;
}

void PictureFieldModel::FinishCommand(const TCommandStart& start, bool keptSelection) {
  UpdateCaret();
  // Only a text that differs from the snapshot clears the value-lost state and reports the edit. A
  // repaint also happens when the selection or caret moved, or when the selection was kept.
  const bool textChanged = GetText() != start.text;
  if (textChanged) {
    ClearValueLost();
    TextEdited();
  }
  const bool selectionChanged = SelStart() != start.selStart || SelEnd() != start.selEnd;
  if (textChanged || keptSelection || selectionChanged || CaretPos() != start.caret) RepaintField();
}

// ---- The one-character editor ------------------------------------------------------------------------

void PictureFieldModel::CharEditor(TEditMsg& msg, std::uint16_t command) {
  if (command == ccNotCommand) {
    ArmCharacter();
    return;
  }
  const TCommandStart start = CommandStart();
  if (command == ccCtrlChar)
    literalMode_ = true;
  else if (command != ccChar)
    literalMode_ = false;
  // Every command but ccCtrlChar puts the caret on the only editable position.
  if (command != ccCtrlChar) SetCaretRaw(FirstEditPosition());
  SetCharacterFlags(false, CharacterAllowed());
  const int first = FirstEditPosition();
  bool processed = true;
  bool refused = false;
  switch (command) {
    case ccCtrlChar: break;
    case ccChar: {
      if (!CharacterAllowed()) break;
      char c = TypedByte(msg.ch);
      const bool control = static_cast<unsigned char>(c) < 32 && !literalMode_;
      // An accepted character overwrites that position. Literal mode here lasts for one character
      // only.
      if (!control && CharIsOK(Picture().At(first), c, true, ' ', MaskContext())) {
        std::string text = GetText();
        text[static_cast<std::size_t>(first)] = c;
        SetTextRaw(text);
        CaretMoveRule(first + 1, ccChar);
      } else if (Option(TEntryOption::BeepOnError)) {
        Beep();
      }
      literalMode_ = false;
      break;
    }
    case ccDel: break;
    case ccInc: IncreaseValue(true, 1); break;
    case ccDec: DecreaseValue(true, 1); break;
    case ccExtendHome:
    case ccExtWordLeft: ExtendTo(0); break;
    case ccExtendEnd:
    case ccExtWordRight: ExtendTo(MaxLength() + 1); break;
    case ccExtendLeft:
      if (movingEnd_ > 0) ExtendTo(movingEnd_ - 1);
      break;
    case ccExtendRight:
      if (movingEnd_ < MaxLength()) ExtendTo(movingEnd_ + 1);
      break;
    case ccPaste: {
      const std::optional<std::string> bytes = SingleBytePaste(msg.text);
      refused = !bytes;
      std::string_view pasted = bytes ? std::string_view(*bytes) : std::string_view();
      // A paste as long as the field whose first character equals the text's first character is
      // taken as a whole copied field, and its part before the editable position is dropped. The
      // first character the mask accepts is then written, and the rest are ignored.
      if (static_cast<int>(pasted.size()) == MaxLength() && !pasted.empty() && pasted[0] == GetText()[0])
        pasted.remove_prefix(static_cast<std::size_t>(first));
      for (char c : pasted) {
        if (CharIsOK(Picture().At(first), c, true, 0, MaskContext())) {
          std::string text = GetText();
          text[static_cast<std::size_t>(first)] = c;
          SetTextRaw(text);
          break;
        }
      }
      break;
    }
    case ccRestore: Restore(); break;
    case efc::MouseDown: break;
    case efc::MouseMove: ExtendTo(CharacterUnderMouse(msg.x)); break;
    case efc::DoubleClick: SetSelectionRaw(0, MaxLength()); break;
    case ccBadSequence:
    case ccPartialSequence: break;
    default:
      // OneCharacterMove handles the remaining moves. Whatever it does not handle is left
      // unprocessed, as in the mask editor.
      if (OneCharacterMove(command, LastPicturePosition())) break;
      processed = false;
      SetCharacterFlags(true, CharacterAllowed());
      break;
  }
  if (!processed) return;
  FinishCommand(start, SettleSelection(command, msg.shift, refused));
}
