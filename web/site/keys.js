// The bytes a terminal sends for a key, for the keys that reach the page
// before xterm.js does (typed while the page loads) and for the row of keys
// under the screen on a touch device. Names are KeyboardEvent.key values.
const KEY_BYTES = {
  Enter: '\r',
  Backspace: '\x7f',
  Escape: '\x1b',
  ArrowUp: '\x1b[A',
  ArrowDown: '\x1b[B',
  ArrowRight: '\x1b[C',
  ArrowLeft: '\x1b[D',
  Home: '\x1b[H',
  End: '\x1b[F',
  Insert: '\x1b[2~',
  Delete: '\x1b[3~',
  PageUp: '\x1b[5~',
  PageDown: '\x1b[6~',
};

// The bytes of `key` with Ctrl held or not, or '' for a key that sends none.
// With Ctrl, a letter is the key's place (`code`, "KeyC"), whatever letter
// the keyboard's layout puts there.
export function keyBytes(key, { ctrl = false, code = '' } = {}) {
  const letter = /^Key([A-Z])$/.exec(code)?.[1] ?? (/^[a-z]$/i.test(key) ? key.toUpperCase() : null);
  if (ctrl && letter) return String.fromCharCode(letter.charCodeAt(0) - 64);
  if (key in KEY_BYTES) return KEY_BYTES[key];
  return !ctrl && [...key].length === 1 ? key : '';
}
