#include "console/keys.h"

#include <array>
#include <charconv>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "console/cp437.h"

namespace console {

namespace {

// A lone ESC, or a sequence that stops, resolves this long after its last byte.
constexpr std::int64_t kTimeoutMs = 30;
// Longest run of sequence bytes kept; longer sequences are no key of ours.
constexpr std::size_t kMaxSequence = 12;

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kCtrlC = 0x03;
constexpr unsigned char kBackspace = 0x08;
constexpr unsigned char kDel = 0x7F;

// PC scan codes of the keys without a character code.
namespace scan {
constexpr unsigned char up = 72, down = 80, left = 75, right = 77;
constexpr unsigned char home = 71, end = 79, page_up = 73, page_down = 81;
constexpr unsigned char insert = 82, del = 83;
constexpr unsigned char ctrl_left = 115, ctrl_right = 116, ctrl_end = 117, ctrl_home = 119;
constexpr unsigned char f1 = 59;
}  // namespace scan

struct SequenceKey {
  std::string_view after_esc;  // the sequence without its ESC and without modifiers
  unsigned char scan_code;
};

// Every key sequence the decoder knows, in the plain form each terminal sends.
// Modified forms (ESC [ 1 ; 5 D, ESC [ 5 D, ESC O 5 D, ESC [ 3 ; 5 ~, rxvt's
// ESC [ 7 ^ and ESC [ 2 $) are folded onto these rows by normalise().
constexpr std::array kSequences = {
    // Cursor keys: CSI in normal cursor mode (all of xterm, VTE, tmux/screen,
    // the Linux console, rxvt), SS3 in application cursor mode.
    SequenceKey{"[A", scan::up},
    SequenceKey{"[B", scan::down},
    SequenceKey{"[C", scan::right},
    SequenceKey{"[D", scan::left},
    SequenceKey{"OA", scan::up},
    SequenceKey{"OB", scan::down},
    SequenceKey{"OC", scan::right},
    SequenceKey{"OD", scan::left},
    // rxvt: Shift-arrows.
    SequenceKey{"[a", scan::up},
    SequenceKey{"[b", scan::down},
    SequenceKey{"[c", scan::right},
    SequenceKey{"[d", scan::left},
    // rxvt: Ctrl-arrows.
    SequenceKey{"Oa", scan::up},
    SequenceKey{"Ob", scan::down},
    SequenceKey{"Oc", scan::ctrl_right},
    SequenceKey{"Od", scan::ctrl_left},
    // Home and End: xterm and VTE, in both cursor modes.
    SequenceKey{"[H", scan::home},
    SequenceKey{"[F", scan::end},
    SequenceKey{"OH", scan::home},
    SequenceKey{"OF", scan::end},
    // Home and End: tmux/screen, the Linux console, xterm's VT220 keyboard.
    SequenceKey{"[1~", scan::home},
    SequenceKey{"[4~", scan::end},
    // Home and End: rxvt.
    SequenceKey{"[7~", scan::home},
    SequenceKey{"[8~", scan::end},
    // Ins, Del, PgUp, PgDn: all five families.
    SequenceKey{"[2~", scan::insert},
    SequenceKey{"[3~", scan::del},
    SequenceKey{"[5~", scan::page_up},
    SequenceKey{"[6~", scan::page_down},
    // F1 to F4: xterm, VTE, tmux/screen.
    SequenceKey{"OP", scan::f1},
    SequenceKey{"OQ", scan::f1 + 1},
    SequenceKey{"OR", scan::f1 + 2},
    SequenceKey{"OS", scan::f1 + 3},
    // F1 to F4: rxvt and xterm's VT220 keyboard.
    SequenceKey{"[11~", scan::f1},
    SequenceKey{"[12~", scan::f1 + 1},
    SequenceKey{"[13~", scan::f1 + 2},
    SequenceKey{"[14~", scan::f1 + 3},
    // F1 to F5: the Linux console.
    SequenceKey{"[[A", scan::f1},
    SequenceKey{"[[B", scan::f1 + 1},
    SequenceKey{"[[C", scan::f1 + 2},
    SequenceKey{"[[D", scan::f1 + 3},
    SequenceKey{"[[E", scan::f1 + 4},
    // F5 to F10: xterm, VTE, tmux/screen, rxvt; F6 to F10 on the Linux console.
    SequenceKey{"[15~", scan::f1 + 4},
    SequenceKey{"[17~", scan::f1 + 5},
    SequenceKey{"[18~", scan::f1 + 6},
    SequenceKey{"[19~", scan::f1 + 7},
    SequenceKey{"[20~", scan::f1 + 8},
    SequenceKey{"[21~", scan::f1 + 9},
};

// With Ctrl held these keys become keys of their own; every other key stays itself.
unsigned char with_ctrl(unsigned char scan_code) {
  switch (scan_code) {
    case scan::left:
      return scan::ctrl_left;
    case scan::right:
      return scan::ctrl_right;
    case scan::end:
      return scan::ctrl_end;
    case scan::home:
      return scan::ctrl_home;
    default:
      return scan_code;
  }
}

Text two_byte_key(unsigned char scan_code) {
  return Text{'\0', static_cast<char>(scan_code)};
}

// The bytes that close an ESC [ or ESC O sequence. rxvt ends its Shift forms
// with '$', which is an intermediate byte elsewhere: taking it as the end keeps
// the key after ESC [ 2 $ from being swallowed.
bool is_final_byte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || byte == '$';
}
bool is_parameter_or_intermediate(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x3F;
}

// "" -> {}, "1;5" -> {1, 5}; empty when anything but one or two plain numbers.
std::optional<std::vector<int>> parse_parameters(std::string_view text) {
  std::vector<int> numbers;
  if (text.empty()) return numbers;
  while (true) {
    if (text.empty() || text.front() < '0' || text.front() > '9' || numbers.size() == 2) {
      return std::nullopt;
    }
    int value = 0;
    auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) return std::nullopt;
    numbers.push_back(value);
    text.remove_prefix(rest - text.data());
    if (text.empty()) return numbers;
    if (text.front() != ';') return std::nullopt;
    text.remove_prefix(1);
  }
}

// xterm's modifier parameter is 1 plus a bit set; rxvt's finals stand for the same bits.
constexpr int kCtrlBit = 4;
int rxvt_modifier_bits(char final_byte) {
  switch (final_byte) {
    case '^':
      return kCtrlBit;
    case '$':
      return 1;  // Shift
    case '@':
      return kCtrlBit | 1;  // Ctrl-Shift
    default:
      return 0;
  }
}
bool is_numbered_key_final(char final_byte) {
  return final_byte == '~' || rxvt_modifier_bits(final_byte) != 0;
}

struct Normalised {
  Text after_esc;
  bool ctrl;
};

// Folds a modified form onto its plain form: ESC [ 1 ; 5 D and ESC [ 5 D are
// ESC [ D with Ctrl, ESC [ 3 ; 2 ~ and ESC [ 3 $ are ESC [ 3 ~ with Shift.
// `sequence` is the introducer ('[' or 'O') and the parameter bytes.
std::optional<Normalised> normalise(std::string_view sequence, char final_byte) {
  const char introducer = sequence.front();
  auto numbers = parse_parameters(sequence.substr(1));
  if (!numbers) return std::nullopt;
  Text plain{introducer};
  int modifier = 1;
  if (is_numbered_key_final(final_byte)) {
    if (numbers->empty()) return std::nullopt;
    plain += std::to_string(numbers->front()) + '~';
    if (numbers->size() == 2) modifier = numbers->back();
  } else {
    if (numbers->size() == 2 && numbers->front() != 1) return std::nullopt;
    if (!numbers->empty()) modifier = numbers->back();
    plain += final_byte;
  }
  if (modifier < 1) return std::nullopt;
  const int bits = (modifier - 1) | rxvt_modifier_bits(final_byte);
  return Normalised{plain, (bits & kCtrlBit) != 0};
}

std::optional<unsigned char> plain_sequence_key(std::string_view after_esc) {
  for (const SequenceKey& entry : kSequences) {
    if (entry.after_esc == after_esc) return entry.scan_code;
  }
  return std::nullopt;
}

std::optional<Text> sequence_key(std::string_view sequence, char final_byte) {
  if (sequence == "[[") {
    auto scan_code = plain_sequence_key(Text(sequence) + final_byte);
    if (!scan_code) return std::nullopt;
    return two_byte_key(*scan_code);
  }
  auto normalised = normalise(sequence, final_byte);
  if (!normalised) return std::nullopt;
  auto scan_code = plain_sequence_key(normalised->after_esc);
  if (!scan_code) return std::nullopt;
  return two_byte_key(normalised->ctrl ? with_ctrl(*scan_code) : *scan_code);
}

}  // namespace

KeyDecoder::KeyDecoder(bool newline_is_enter) : newline_is_enter_(newline_is_enter) {}

void KeyDecoder::feed(unsigned char byte, std::int64_t now_ms) {
  tick(now_ms);  // a byte after the deadline does not continue what was waiting
  last_byte_ms_ = now_ms;
  switch (state_) {
    case State::ground:
      decode_ground(byte);
      break;
    case State::escape:
      continue_escape(byte);
      break;
    case State::sequence:
      continue_sequence(byte);
      break;
    case State::utf8:
      continue_utf8(byte);
      break;
  }
}

void KeyDecoder::tick(std::int64_t now_ms) {
  if (pending() && now_ms >= *deadline()) expire();
}

std::optional<std::int64_t> KeyDecoder::deadline() const {
  if (!pending()) return std::nullopt;
  return last_byte_ms_ + kTimeoutMs;
}

void KeyDecoder::finish() {
  if (pending()) expire();
}

KeyEvent KeyDecoder::pop() {
  if (events_.empty()) throw std::logic_error("KeyDecoder::pop without an event");
  KeyEvent event = std::move(events_.front());
  events_.pop_front();
  return event;
}

// What waited resolves: a lone ESC is the Esc key, a stalled sequence is
// dropped, a cut-off UTF-8 character is refused.
void KeyDecoder::expire() {
  const State was = state_;
  state_ = State::ground;
  if (was == State::escape) push_key(Text(1, static_cast<char>(kEsc)));
  if (was == State::utf8) push(KeyEvent::Kind::refused);
}

void KeyDecoder::decode_ground(unsigned char byte) {
  const bool after_cr = after_cr_;
  after_cr_ = false;
  if (byte == kEsc) {
    state_ = State::escape;
  } else if (byte == '\r') {
    push_key("\r");
    after_cr_ = newline_is_enter_;
  } else if (byte == '\n' && newline_is_enter_) {
    if (!after_cr) push_key("\r");  // CR LF is one Enter
  } else if (byte == kCtrlC) {
    push(KeyEvent::Kind::brk);
  } else if (byte == kDel || byte == kBackspace) {
    push_key(Text(1, static_cast<char>(kBackspace)));
  } else if (byte < 0x80) {
    push_key(Text(1, static_cast<char>(byte)));
  } else {
    start_utf8(byte);
  }
}

void KeyDecoder::continue_escape(unsigned char byte) {
  if (byte == '[' || byte == 'O') {
    state_ = State::sequence;
    sequence_.assign(1, static_cast<char>(byte));
    sequence_too_long_ = false;
    return;
  }
  state_ = State::ground;
  push_key(Text(1, static_cast<char>(kEsc)));
  decode_ground(byte);
}

void KeyDecoder::continue_sequence(unsigned char byte) {
  if (sequence_ == "[" && byte == '[') {  // the Linux console's ESC [ [ A .. E
    sequence_ += '[';
  } else if (is_final_byte(byte)) {
    end_sequence(static_cast<char>(byte));
  } else if (is_parameter_or_intermediate(byte) && sequence_ != "[[") {
    if (sequence_.size() < kMaxSequence) {
      sequence_ += static_cast<char>(byte);
    } else {
      sequence_too_long_ = true;
    }
  } else {
    // A control or non-ASCII byte cannot be part of a sequence: the sequence
    // is dropped and the byte is a key of its own (an Enter is not lost).
    state_ = State::ground;
    decode_ground(byte);
  }
}

void KeyDecoder::end_sequence(char final_byte) {
  state_ = State::ground;
  if (sequence_too_long_) return;
  if (auto key = sequence_key(sequence_, final_byte)) push_key(*key);
}

void KeyDecoder::start_utf8(unsigned char lead) {
  // The allowed range of the first continuation byte excludes overlong forms,
  // surrogates and code points beyond U+10FFFF.
  next_low_ = 0x80;
  next_high_ = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuations_left_ = 1;
    code_point_ = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuations_left_ = 2;
    code_point_ = lead & 0x0F;
    if (lead == 0xE0) next_low_ = 0xA0;
    if (lead == 0xED) next_high_ = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuations_left_ = 3;
    code_point_ = lead & 0x07;
    if (lead == 0xF0) next_low_ = 0x90;
    if (lead == 0xF4) next_high_ = 0x8F;
  } else {
    push(KeyEvent::Kind::refused);
    return;
  }
  state_ = State::utf8;
}

void KeyDecoder::continue_utf8(unsigned char byte) {
  if (byte < next_low_ || byte > next_high_) {
    state_ = State::ground;
    push(KeyEvent::Kind::refused);
    decode_ground(byte);  // resynchronise: the byte starts afresh
    return;
  }
  code_point_ = (code_point_ << 6) | (byte & 0x3F);
  next_low_ = 0x80;
  next_high_ = 0xBF;
  if (--continuations_left_ > 0) return;
  state_ = State::ground;
  // Only the upper half is typed this way: the glyphs of the control bytes
  // (U+266A is byte 13's) must not turn into Enter or another control key.
  auto byte_437 = unicode_to_cp437(code_point_);
  if (byte_437 && *byte_437 >= 0x80) {
    push_key(Text(1, static_cast<char>(*byte_437)));
  } else {
    push(KeyEvent::Kind::refused);
  }
}

void KeyDecoder::push_key(Text key) {
  events_.push_back(KeyEvent{KeyEvent::Kind::key, std::move(key)});
}

void KeyDecoder::push(KeyEvent::Kind kind) {
  events_.push_back(KeyEvent{kind, Text()});
}

}  // namespace console
