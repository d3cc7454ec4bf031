// grolk's page: the terminal the program draws in, the keys typed into it,
// the waits that give the browser its thread back, and the notes beside the
// screen. The program (grolk.js) reaches the page through grolkPage only.
'use strict';

// The shortest decimal text that reads back as the same single-precision value.
function shortestFloatText(value) {
  for (let digits = 1; digits < 9; ++digits) {
    const rounded = Number(value.toPrecision(digits));
    if (Math.fround(rounded) === value) return String(rounded);
  }
  return String(value);
}

const grolkPage = (() => {
  const screen = document.getElementById('screen');
  const terminal = new Terminal({
    cols: 80,
    rows: 25,
    scrollback: 0,
    cursorBlink: false,
    fontFamily: 'monospace',
    theme: {background: '#000000', foreground: '#c0c0c0', cursor: '#c0c0c0'},
  });
  terminal.open(screen);
  terminal.focus();

  // How long the bell's flash lasts, in milliseconds.
  const bellFlashMs = 150;
  // Waits shorter than this are spent in yields, not timers: a timer
  // started from a timer may fire a few milliseconds late.
  const shortestTimerMs = 1;

  const encoder = new TextEncoder();
  // Keyboard bytes not yet taken by the program, each chunk with the
  // moment it arrived (performance.now(), the program's clock).
  const arrived = [];
  // Ends the wait in progress, if any.
  let wakeWait = null;
  // A message to ourselves: a task that lets the browser run, then wakes.
  const yielder = new MessageChannel();
  yielder.port1.onmessage = () => wakeWait && wakeWait();

  terminal.onData((text) => {
    arrived.push({bytes: encoder.encode(text), at: performance.now()});
    if (wakeWait) wakeWait();
  });

  let bells = 0;
  // Ends the bell's flash.
  let flashTimer = null;

  return {
    terminal,

    // Shows the bytes the program drew, escape sequences and all.
    write(bytes) {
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
    wait(ms) {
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

    // The bell: a short flash of the screen's frame; a bell during the
    // flash makes it last longer.
    bell() {
      bells += 1;
      screen.classList.add('bell');
      clearTimeout(flashTimer);
      flashTimer = setTimeout(() => screen.classList.remove('bell'), bellFlashMs);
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

var Module = {
  arguments: pageArguments(window.location.search),
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
};
