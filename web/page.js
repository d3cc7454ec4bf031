// grolk's page: the terminal the program draws in, the keys typed into it
// (and the on-screen ones of a touch screen), the waits that give the
// browser its thread back, the finished lines read out to screen readers,
// and the notes beside the screen. The program (grolk.js) reaches the page
// through grolkPage only.
'use strict';

// The shortest decimal text that reads back as the same single-precision value.
function shortestFloatText(value) {
  for (let digits = 1; digits < 9; ++digits) {
    const rounded = Number(value.toPrecision(digits));
    if (Math.fround(rounded) === value) return String(rounded);
  }
  return String(value);
}

// The policy the page needs, as README.md gives it.
const neededPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'";

// The directives of a Content-Security-Policy that have refused the page
// something so far.
const refusingDirectives = new Set();

// Why a Content-Security-Policy stops the page, and what it must allow.
function policyText() {
  return `A Content-Security-Policy stops grolk: its ${[...refusingDirectives].join(', ')} ` +
         `refused what the page uses. The page needs: ${neededPolicy}`;
}

// Shows beside the screen why the program cannot run, and what to do. A
// policy's refusal is the reason whenever there is one; otherwise the first
// reason found is the one shown.
function showFailure(text) {
  const failure = document.getElementById('failure');
  // Whether the program has written: the loading note is gone, and a
  // guess that it could not start is taken back.
  let started = false;
  if (!failure.hidden && refusingDirectives.size === 0) return;
  failure.textContent = refusingDirectives.size ? policyText() : text;
  failure.hidden = false;
  document.getElementById('loading').hidden = true;
}

// Why a failure to fetch or start the program happened, in words a
// visitor can act on.
function failureText(reason) {
  if (window.location.protocol === 'file:') {
    return 'grolk cannot run from a file opened in the browser: the browser refuses to ' +
           'load its program (grolk.wasm) from the disk. Serve the folder instead, e.g. ' +
           'run "python3 -m http.server" in it and open http://127.0.0.1:8000/.';
  }
  return `grolk could not be started: ${reason}. Check the connection and reload the page; ` +
         'if it happens again, the browser may lack WebAssembly.';
}

// The keys the screen keeps; every other key is the browser's (reload,
// find, the address bar, back and forward, developer tools, full screen,
// zoom, tabs), and Tab moves the focus on.
function screenKeeps(event) {
  if (event.key === 'Tab' || /^F\d+$/.test(event.key)) return false;
  if (event.getModifierState('AltGraph')) return true;
  if (event.metaKey || event.altKey) return false;
  if (event.ctrlKey) return event.key === 'c' || event.key === 'C' || event.key === 'Pause';
  return true;
}

const grolkPage = (() => {
  const frame = document.getElementById('screen-frame');
  const screen = document.getElementById('screen');
  const focusNote = document.getElementById('focus-note');
  const spoken = document.getElementById('spoken');
  const fontFamily = '"DejaVu Sans Mono", monospace';
  const terminal = new Terminal({
    cols: 80,
    rows: 25,
    scrollback: 0,
    cursorBlink: false,
    fontFamily,
    theme: {background: '#000000', foreground: '#c0c0c0', cursor: '#c0c0c0'},
  });
  terminal.open(screen);
  terminal.attachCustomKeyEventHandler(screenKeeps);

  // How long the bell's sign lasts, in milliseconds: a short flash, or
  // without motion a still sign that can be read.
  const bellSignMs = window.matchMedia('(prefers-reduced-motion: reduce)').matches ? 1000 : 150;
  // Waits shorter than this are spent in yields, not timers: a timer
  // started from a timer may fire a few milliseconds late.
  const shortestTimerMs = 1;
  // The font's advance as a share of its size, and its line height.
  const cellWidthPerSize = 0.602;
  const cellHeightPerSize = 1.17;
  // The largest font the screen grows to in a wide window, in pixels.
  const largestFontPx = 28;
  // The finished lines kept for screen readers; older ones are removed.
  const spokenLinesKept = 50;

  const encoder = new TextEncoder();
  // Keyboard bytes not yet taken by the program, each chunk with the
  // moment it arrived (performance.now(), the program's clock).
  const arrived = [];
  // Ends the wait in progress, if any.
  let wakeWait = null;
  // A message to ourselves: a task that lets the browser run, then wakes.
  const yielder = new MessageChannel();
  yielder.port1.onmessage = () => wakeWait && wakeWait();

  // Hands typed text to the program as its keyboard bytes.
  function arrive(text) {
    arrived.push({bytes: encoder.encode(text), at: performance.now()});
    if (wakeWait) wakeWait();
  }
  terminal.onData(arrive);

  // The on-screen keys send exactly the bytes of their keys, and leave the
  // focus (and a phone's keyboard) where it was.
  const keyBytes = {Escape: '\x1b', Enter: '\r', R: 'R'};
  for (const button of document.querySelectorAll('#on-screen-keys button')) {
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => arrive(keyBytes[button.dataset.key]));
  }

  // The screen's font fitted to the width it has (never wider, so the page
  // never scrolls sideways) and, with a mouse, to the window's height; a
  // touch screen, in portrait or landscape, gets the whole width, the page
  // scrolling down to the keys below it.
  const touchScreen = window.matchMedia('(pointer: coarse)');
  function fitScreen() {
    const area = document.getElementById('screen-area');
    const frameExtra = frame.offsetWidth - screen.offsetWidth;
    const width = area.clientWidth - frameExtra;
    const height = touchScreen.matches ? Infinity : window.innerHeight - area.getBoundingClientRect().top - 16;
    let size = Math.min(largestFontPx, width / (80 * cellWidthPerSize),
                        Math.max(height, 0) / (25 * cellHeightPerSize));
    size = Math.max(4, Math.floor(size * 2) / 2);
    terminal.options.fontSize = size;
    while (size > 4 && terminal.element.scrollWidth > width) {
      size -= 0.5;
      terminal.options.fontSize = size;
    }
  }
  window.addEventListener('resize', fitScreen);
  fitScreen();
  // Measured again with the page's own font once it has come.
  document.fonts.load(`16px ${fontFamily}`).then(() => {
    terminal.options.fontFamily = 'monospace';
    terminal.options.fontFamily = fontFamily;
    fitScreen();
  });

  // A tap or a click on the screen gives it the keys (and raises a
  // phone's keyboard).
  frame.addEventListener('click', () => {
    if (document.getElementById('ended').hidden) terminal.focus();
  });
  terminal.textarea.addEventListener('focus', () => {
    focusNote.hidden = true;
  });
  terminal.textarea.addEventListener('blur', () => {
    focusNote.hidden = !document.getElementById('ended').hidden;
  });
  terminal.focus();

  // The number entry shows the cursor: while it does, a phone offers digits.
  const textarea = terminal.textarea;
  const cursorShown = (shown) => (params) => {
    if (params.includes(25)) textarea.inputMode = shown ? 'numeric' : 'text';
    return false;
  };
  terminal.parser.registerCsiHandler({prefix: '?', final: 'h'}, cursorShown(true));
  terminal.parser.registerCsiHandler({prefix: '?', final: 'l'}, cursorShown(false));

  // Screen readers hear each finished row once, whole: a row is finished
  // when the cursor leaves it with a line end, or when the program waits
  // for a key after it (the prompt). `told` is how much of the cursor's
  // row has been read out already.
  let told = {row: -1, length: 0};
  function say(text) {
    const line = document.createElement('p');
    line.textContent = text;
    spoken.append(line);
    while (spoken.childElementCount > spokenLinesKept) spoken.firstElementChild.remove();
  }
  function tellRow(row) {
    const text = terminal.buffer.active.getLine(row)?.translateToString(true) ?? '';
    const from = told.row === row ? told.length : 0;
    if (text.slice(from).trim() !== '') say(text.slice(from).trim());
    return text.length;
  }
  terminal.onLineFeed(() => {
    tellRow(terminal.buffer.active.cursorY - 1);
    told = {row: -1, length: 0};
  });
  // What is typed on a row already read out is not read out again until
  // its line ends: a screen reader says the keys as they are typed.
  function tellCursorRow() {
    const row = terminal.buffer.active.cursorY;
    if (told.row !== row) told = {row, length: tellRow(row)};
  }

  let bells = 0;
  // Ends the bell's sign.
  let bellTimer = null;
  const loading = document.getElementById('loading');
  const failure = document.getElementById('failure');
  // Whether the program has written: the loading note is gone, and a
  // guess that it could not start is taken back.
  let started = false;

  return {
    terminal,

    // Shows the bytes the program drew, escape sequences and all.
    write(bytes) {
      if (!started) {
        started = true;
        loading.hidden = true;
        failure.hidden = refusingDirectives.size === 0 || failure.hidden;
      }
      terminal.write(bytes);
    },

    // The oldest chunk of keyboard bytes, at most `capacity` of them (the
    // rest stays for the next call, with the same arrival time); null when
    // none has arrived.
    takeKeys(capacity) {
      if (arrived.length === 0) return null;
      const chunk = arrived[0];
      if (chunk.bytes.length <= capacity) return arrived.shift();
      const taken = {bytes: chunk.bytes.subarray(0, capacity), at: chunk.at};
      chunk.bytes = chunk.bytes.subarray(capacity);
      return taken;
    },

    // Resolves after `ms` milliseconds (never, when negative) or as soon as
    // keyboard bytes arrive, whichever comes first; below a millisecond,
    // after one task of the browser's. Meanwhile the browser has its thread.
    // A wait without limit is a wait for a key: what the screen shows by
    // then is finished, and read out.
    wait(ms) {
      if (ms < 0) terminal.write('', tellCursorRow);
      return new Promise((resolve) => {
        let timer = null;
        wakeWait = () => {
          if (timer !== null) clearTimeout(timer);
          wakeWait = null;
          resolve();
        };
        if (ms >= 0 && ms < shortestTimerMs) {
          yielder.port2.postMessage(null);
        } else if (arrived.length > 0) {
          wakeWait();
        } else if (ms >= shortestTimerMs) {
          timer = setTimeout(wakeWait, Math.floor(ms));
        }
      });
    },

    // The bell: a short flash of the screen's frame (a still sign, without
    // motion); a bell during it makes it last longer.
    bell() {
      bells += 1;
      frame.classList.add('bell');
      clearTimeout(bellTimer);
      bellTimer = setTimeout(() => frame.classList.remove('bell'), bellSignMs);
    },

    // How many times the bell has rung since the page was loaded.
    get bells() {
      return bells;
    },

    // Shows a refusal of a page parameter beside the screen.
    showComplaint(text) {
      const complaint = document.getElementById('complaint');
      complaint.textContent = complaint.textContent ? complaint.textContent + '\n' + text : text;
      complaint.hidden = false;
    },

    // Offers a link that replays the poem of the given reading speed and
    // seed (seconds since midnight), both single-precision values.
    showReplay(speed, seed) {
      const seedText = seed.toFixed(2);
      const speedText = shortestFloatText(speed);
      const link = document.getElementById('replay-link');
      link.href = '?' + new URLSearchParams({seed: seedText, speed: speedText}).toString();
      link.textContent = `Replay the first poem (seed ${seedText}, speed ${speedText})`;
      document.getElementById('replay').hidden = false;
    },

    // Marks the program as ended: its screen stays as it left it.
    end() {
      document.getElementById('ended').hidden = false;
      focusNote.hidden = true;
      terminal.blur();
    },
  };
})();

// The page's parameters, in the command line's words: each known
// parameter becomes its option, which the program reads as it reads its
// command line.
function pageArguments(search) {
  const parameters = new URLSearchParams(search);
  const options = [];
  for (const name of ['speed', 'seed']) {
    if (parameters.has(name)) options.push(`--${name}=${parameters.get(name)}`);
  }
  return options;
}

document.addEventListener('securitypolicyviolation', (event) => {
  refusingDirectives.add(event.effectiveDirective);
  showFailure(policyText());
});
window.addEventListener('unhandledrejection', (event) => showFailure(failureText(event.reason?.message ?? event.reason)));
window.addEventListener('error', (event) => showFailure(failureText(event.message)));

var Module = {
  arguments: pageArguments(window.location.search),
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  onAbort: (reason) => showFailure(failureText(reason)),
};

// A page opened as a file cannot fetch its program in most browsers, and
// the browser keeps the reason from the page: it is said at once, and taken
// back if the program starts after all.
if (window.location.protocol === 'file:') showFailure(failureText('opened as a file'));

// The program itself, fetched once the page is ready for it.
const program = document.createElement('script');
program.src = 'grolk.js';
program.addEventListener('error', () => showFailure(failureText('its script (grolk.js) could not be fetched')));
document.body.append(program);

// Kept for visits without a connection: the site's files, through the
// service worker (only where the browser offers one, over http or https).
if ('serviceWorker' in navigator && window.location.protocol.startsWith('http')) {
  navigator.serviceWorker.register('offline.js').catch((error) => console.warn(error));
}
