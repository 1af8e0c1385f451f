// Key scripts per program for the differential test: the page must show the
// same 25 rows as the native program on a pseudo-terminal. Each step is the
// keys typed at once once the screen has settled (into xterm.js as its
// keyboard would send them), a key pressed on the page's keyboard (`press`),
// or BREAK_BUTTON, the page's Break button; the native run gets the bytes.
// `ending` is how the page must say the run ended, or null while it runs.
// The scripts that other tests run too are read from tests/key_scripts.txt.
import { keySteps } from './key_scripts.mjs';

export const BREAK_BUTTON = { button: 'break', bytes: '\x03' };
const press = (key, bytes) => ({ press: key, bytes });
const ENTER = '\r';
const CTRL_C = '\x03';
const ESC = '\x1b';
const HOME = '\x1b[H';
const END = '\x1b[F';
const INS = '\x1b[2~';

export const SCREEN_CASES = [
  // evtcast: instructions, any key, settings and menu, then the orbit.
  { program: 'evtcast', name: 'worked example', steps: keySteps('evtcast', 'worked example'), ending: 'normal' },
  { program: 'evtcast', name: 'refused orbit number', steps: [' ', `1${ENTER}`, `abc${ENTER}`], ending: null },
  { program: 'evtcast', name: 'correction changed', steps: [' ', `2${ENTER}`, `5${ENTER}`, `1999${ENTER}`], ending: 'normal' },
  { program: 'evtcast', name: 'event names and counts changed', steps: [' ', `3${ENTER}`, `AOS,MID,LOS,OFF${ENTER}`, `10,20,30,40${ENTER}`, `2000${ENTER}`], ending: 'normal' },
  { program: 'evtcast', name: 'time zone changed', steps: [' ', `4${ENTER}`, `7${ENTER}`, `2000${ENTER}`], ending: 'normal' },
  { program: 'evtcast', name: 'Home, Ins and End in an answer', steps: [' ', `1${ENTER}`, `20${HOME}1${INS}9`, `${END}5${ENTER}`], ending: 'normal' },
  { program: 'evtcast', name: 'break at the menu', steps: [' ', CTRL_C, ' '], ending: 'break' },
  // solocast: instructions, any key, the correction question, MA and orbit.
  { program: 'solocast', name: 'worked example', steps: keySteps('solocast', 'worked example'), ending: null },
  { program: 'solocast', name: 'correction changed, printed, quit', steps: [' ', `Y${ENTER}`, `10${ENTER}`, `165${ENTER}2000${ENTER}`, 'P', 'Q'], ending: 'normal' },
  { program: 'solocast', name: 'edited answer', steps: [' ', `N${ENTER}`, '1x5\x7f\x1b[D6\x1b[F', ENTER], ending: null },
  { program: 'solocast', name: 'another prediction', steps: [' ', `N${ENTER}`, `165${ENTER}2000${ENTER}`, 'R', `N${ENTER}`, `190${ENTER}`], ending: null },
  { program: 'solocast', name: 'Break button during an answer', steps: [' ', `N${ENTER}`, '16', BREAK_BUTTON, ' '], ending: 'break' },
  // timekit: a menu of calculations.
  { program: 'timekit', name: 'time per MA unit', steps: [`E${ENTER}`, `14.2${ENTER}`], ending: null },
  { program: 'timekit', name: 'sum of two periods', steps: [`A${ENTER}`, `1${ENTER}`, `30${ENTER}`, `45${ENTER}`, `2${ENTER}`, `40${ENTER}`, `30${ENTER}`], ending: null },
  { program: 'timekit', name: 'division by zero', steps: [`E${ENTER}`, `0${ENTER}`, ' '], ending: 'fatal' },
  { program: 'timekit', name: 'refused selection', steps: [`Z${ENTER}`], ending: null },
  { program: 'timekit', name: 'decimal hours, back to the menu', steps: [`C${ENTER}`, `2.5${ENTER}`, ' '], ending: null },
  { program: 'timekit', name: 'the guide, the menu, quit', steps: [`G${ENTER}`, 'M', `Q${ENTER}`], ending: 'normal' },
  // stampcnv: day, hours and minutes to a clock stamp and back.
  { program: 'stampcnv', name: 'decimal to hex, printed', steps: [`1${ENTER}`, `1,0,1${ENTER}`, 'y'], ending: null },
  { program: 'stampcnv', name: 'no print-out', steps: keySteps('stampcnv', 'worked example'), ending: null },
  { program: 'stampcnv', name: 'hex to decimal', steps: [`2${ENTER}`, `277FD140${ENTER}`], ending: null },
  { program: 'stampcnv', name: 'overflow', steps: [`1${ENTER}`, `20000,0,0${ENTER}`, ' '], ending: 'fatal' },
  { program: 'stampcnv', name: 'refused answer', steps: [`1${ENTER}`, `1,0${ENTER}`], ending: null },
  // feedz: impedance of air lines.
  { program: 'feedz', name: 'parallel-wire impedance', steps: keySteps('feedz', 'worked example'), ending: null },
  { program: 'feedz', name: 'parallel-wire spacing for a wanted impedance', steps: [`3${ENTER}`, `300${ENTER}`, `.1${ENTER}`], ending: null },
  { program: 'feedz', name: 'coaxial impedance', steps: [`4${ENTER}`, `1${ENTER}`, `.25${ENTER}`], ending: null },
  { program: 'feedz', name: 'illegal function call', steps: [`1${ENTER}`, `0${ENTER}`, `0.1${ENTER}`, ' '], ending: 'fatal' },
  { program: 'feedz', name: 'break key pressed', steps: [`1${ENTER}`, press('Control+C', CTRL_C), press('Space', ' ')], ending: 'break' },
  // driftfix: the mean-motion correction.
  { program: 'driftfix', name: 'worked example', steps: keySteps('driftfix', 'worked example'), ending: 'normal' },
  { program: 'driftfix', name: 'a lone Esc erases the answer', steps: ['14.29', ESC, `14.2963${ENTER}`], ending: null },
  { program: 'driftfix', name: 'refused answer', steps: [`14.29.63${ENTER}`], ending: null },
  { program: 'driftfix', name: 'division by zero', steps: [`0${ENTER}`, ' '], ending: 'fatal' },
];
