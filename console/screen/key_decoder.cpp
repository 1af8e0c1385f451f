#include "console/screen/key_decoder.h"

#include <array>
#include <charconv>
#include <string_view>
#include <utility>
#include <vector>

#include "console/core/cp437.h"

namespace console {

namespace {

// A lone ESC, or a sequence or string that stops, resolves this long after its
// last byte.
constexpr std::int64_t sequence_timeout_ms = 30;
// Longest run of sequence bytes kept; longer sequences are no key of ours.
constexpr std::size_t longest_sequence = 12;

constexpr unsigned char esc_byte = keys::esc.code();
constexpr unsigned char ctrl_c_byte = keys::ctrl('C').code();
constexpr unsigned char del_byte = 0x7F;
constexpr unsigned char bel_byte = keys::bell.code();
constexpr unsigned char can_byte = 0x18;  // CAN and SUB cut a string short
constexpr unsigned char sub_byte = 0x1A;

struct SequenceKey {
  std::string_view after_esc;  // the sequence without its ESC and without modifiers
  Key key;
};

// Every key sequence the decoder knows, in the plain form each terminal sends.
// Modified forms (ESC [ 1 ; 5 D, ESC [ 5 D, ESC O 5 D, ESC [ 3 ; 5 ~, rxvt's
// ESC [ 7 ^ and ESC [ 2 $) are folded onto these rows by normalise().
constexpr std::array sequences = {
    // Cursor keys: CSI in normal cursor mode (all of xterm, VTE, tmux/screen,
    // the Linux console, rxvt), SS3 in application cursor mode.
    SequenceKey{"[A", keys::up},
    SequenceKey{"[B", keys::down},
    SequenceKey{"[C", keys::right},
    SequenceKey{"[D", keys::left},
    SequenceKey{"OA", keys::up},
    SequenceKey{"OB", keys::down},
    SequenceKey{"OC", keys::right},
    SequenceKey{"OD", keys::left},
    // rxvt: Shift-arrows.
    SequenceKey{"[a", keys::up},
    SequenceKey{"[b", keys::down},
    SequenceKey{"[c", keys::right},
    SequenceKey{"[d", keys::left},
    // rxvt: Ctrl-arrows.
    SequenceKey{"Oa", keys::up},
    SequenceKey{"Ob", keys::down},
    SequenceKey{"Oc", keys::ctrl_right},
    SequenceKey{"Od", keys::ctrl_left},
    // Home and End: xterm and VTE, in both cursor modes.
    SequenceKey{"[H", keys::home},
    SequenceKey{"[F", keys::end},
    SequenceKey{"OH", keys::home},
    SequenceKey{"OF", keys::end},
    // Home and End: tmux/screen, the Linux console, xterm's VT220 keyboard.
    SequenceKey{"[1~", keys::home},
    SequenceKey{"[4~", keys::end},
    // Home and End: rxvt.
    SequenceKey{"[7~", keys::home},
    SequenceKey{"[8~", keys::end},
    // Ins, Del, PgUp, PgDn: all five families.
    SequenceKey{"[2~", keys::insert},
    SequenceKey{"[3~", keys::del},
    SequenceKey{"[5~", keys::page_up},
    SequenceKey{"[6~", keys::page_down},
    // F1 to F4: xterm, VTE, tmux/screen.
    SequenceKey{"OP", keys::function(1)},
    SequenceKey{"OQ", keys::function(2)},
    SequenceKey{"OR", keys::function(3)},
    SequenceKey{"OS", keys::function(4)},
    // F1 to F4: rxvt and xterm's VT220 keyboard.
    SequenceKey{"[11~", keys::function(1)},
    SequenceKey{"[12~", keys::function(2)},
    SequenceKey{"[13~", keys::function(3)},
    SequenceKey{"[14~", keys::function(4)},
    // F1 to F5: the Linux console.
    SequenceKey{"[[A", keys::function(1)},
    SequenceKey{"[[B", keys::function(2)},
    SequenceKey{"[[C", keys::function(3)},
    SequenceKey{"[[D", keys::function(4)},
    SequenceKey{"[[E", keys::function(5)},
    // F5 to F10: xterm, VTE, tmux/screen, rxvt; F6 to F10 on the Linux console.
    SequenceKey{"[15~", keys::function(5)},
    SequenceKey{"[17~", keys::function(6)},
    SequenceKey{"[18~", keys::function(7)},
    SequenceKey{"[19~", keys::function(8)},
    SequenceKey{"[20~", keys::function(9)},
    SequenceKey{"[21~", keys::function(10)},
};

// With Ctrl held these keys become keys of their own; every other key stays itself.
Key with_ctrl(Key key) {
  constexpr std::array<std::pair<Key, Key>, 4> ctrl_forms = {{
      {keys::left, keys::ctrl_left},
      {keys::right, keys::ctrl_right},
      {keys::end, keys::ctrl_end},
      {keys::home, keys::ctrl_home},
  }};
  for (const auto& [plain, with] : ctrl_forms) {
    if (plain == key) return with;
  }
  return key;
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
constexpr int ctrl_bit = 4;
int rxvt_modifier_bits(char final_byte) {
  switch (final_byte) {
    case '^':
      return ctrl_bit;
    case '$':
      return 1;  // Shift
    case '@':
      return ctrl_bit | 1;  // Ctrl-Shift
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
  return Normalised{plain, (bits & ctrl_bit) != 0};
}

std::optional<Key> plain_sequence_key(std::string_view after_esc) {
  for (const SequenceKey& entry : sequences) {
    if (entry.after_esc == after_esc) return entry.key;
  }
  return std::nullopt;
}

std::optional<Key> sequence_key(std::string_view sequence, char final_byte) {
  if (sequence == "[[") return plain_sequence_key(Text(sequence) + final_byte);
  auto normalised = normalise(sequence, final_byte);
  if (!normalised) return std::nullopt;
  auto key = plain_sequence_key(normalised->after_esc);
  if (!key) return std::nullopt;
  return normalised->ctrl ? with_ctrl(*key) : *key;
}

// ESC ] (OSC), ESC P (DCS), ESC _ (APC) and ESC ^ (PM) open a string that runs
// to BEL or ESC \ : a terminal's answer to a query, never typed.
bool opens_string(unsigned char byte) {
  return byte == ']' || byte == 'P' || byte == '_' || byte == '^';
}

}  // namespace

KeyDecoder::KeyDecoder(KeyEvents& out, bool newline_is_enter)
    : out_(out), newline_is_enter_(newline_is_enter) {}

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
    case State::string:
      continue_string(byte);
      break;
    case State::string_escape:
      continue_string_escape(byte);
      break;
  }
}

void KeyDecoder::tick(std::int64_t now_ms) {
  if (pending() && now_ms >= *deadline()) expire();
}

std::optional<std::int64_t> KeyDecoder::deadline() const {
  if (!pending()) return std::nullopt;
  return last_byte_ms_ + sequence_timeout_ms;
}

void KeyDecoder::finish() {
  if (pending()) expire();
}

// What waited resolves: a lone ESC is the Esc key, a stalled sequence or
// string is dropped, a cut-off UTF-8 character is refused.
void KeyDecoder::expire() {
  const State was = state_;
  state_ = State::ground;
  if (was == State::escape) push_key(keys::esc);
  if (was == State::utf8 && !utf8_with_alt_) push(KeyEvent::Kind::refused);
}

void KeyDecoder::decode_ground(unsigned char byte) {
  const bool after_cr = after_cr_;
  after_cr_ = false;
  if (byte == esc_byte) {
    state_ = State::escape;
  } else if (byte == '\r') {
    push_key(keys::enter);
    after_cr_ = newline_is_enter_;
  } else if (byte == '\n' && newline_is_enter_) {
    if (!after_cr) push_key(keys::enter);  // CR LF is one Enter
  } else if (byte == ctrl_c_byte) {
    push(KeyEvent::Kind::brk);
  } else if (byte == del_byte || byte == keys::backspace.code()) {
    push_key(keys::backspace);
  } else if (byte < 0x80) {
    push_key(Key::of_byte(byte));
  } else {
    start_utf8(byte, false);
  }
}

// An ESC with a byte right behind it is no Esc key: it opens a sequence, or
// it is the Alt prefix that xterm, VTE and tmux put before a key (Alt-x,
// Alt-Backspace), and the suite has no Alt keys. Only the break gets through;
// a second ESC may still open a sequence or be the Esc key itself.
void KeyDecoder::continue_escape(unsigned char byte) {
  state_ = State::ground;
  if (byte == '[' || byte == 'O') {
    state_ = State::sequence;
    sequence_.assign(1, static_cast<char>(byte));
    sequence_too_long_ = false;
  } else if (opens_string(byte)) {
    state_ = State::string;
  } else if (byte == esc_byte) {
    state_ = State::escape;
  } else if (byte == ctrl_c_byte) {
    push(KeyEvent::Kind::brk);
  } else if (byte >= 0x80) {
    start_utf8(byte, true);
  }
}

void KeyDecoder::continue_string(unsigned char byte) {
  if (byte == bel_byte || byte == can_byte || byte == sub_byte) {
    state_ = State::ground;
  } else if (byte == esc_byte) {
    state_ = State::string_escape;
  } else if (byte == ctrl_c_byte) {
    state_ = State::ground;  // not part of any string: the break gets through
    push(KeyEvent::Kind::brk);
  }
}

// ESC \ ends the string; an ESC before anything else cuts it short and
// starts afresh.
void KeyDecoder::continue_string_escape(unsigned char byte) {
  if (byte == '\\') {
    state_ = State::ground;
  } else {
    continue_escape(byte);
  }
}

void KeyDecoder::continue_sequence(unsigned char byte) {
  if (sequence_ == "[" && byte == '[') {  // the Linux console's ESC [ [ A .. E
    sequence_ += '[';
  } else if (is_final_byte(byte)) {
    end_sequence(static_cast<char>(byte));
  } else if (is_parameter_or_intermediate(byte) && sequence_ != "[[") {
    if (sequence_.size() < longest_sequence) {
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

void KeyDecoder::start_utf8(unsigned char lead, bool with_alt) {
  utf8_with_alt_ = with_alt;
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
    if (!with_alt) push(KeyEvent::Kind::refused);
    return;
  }
  state_ = State::utf8;
}

void KeyDecoder::continue_utf8(unsigned char byte) {
  if (byte < next_low_ || byte > next_high_) {
    state_ = State::ground;
    if (!utf8_with_alt_) push(KeyEvent::Kind::refused);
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
  if (utf8_with_alt_) return;
  auto byte_437 = unicode_to_cp437(code_point_);
  if (byte_437 && *byte_437 >= 0x80) {
    push_key(Key::of_byte(*byte_437));
  } else {
    push(KeyEvent::Kind::refused);
  }
}

void KeyDecoder::push_key(Key key) {
  out_.push_back(KeyEvent{KeyEvent::Kind::key, key});
}

void KeyDecoder::push(KeyEvent::Kind kind) {
  out_.push_back(KeyEvent{kind, Key()});
}

}  // namespace console
