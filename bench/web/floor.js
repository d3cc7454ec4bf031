// The floor typist of the page's pacing benchmark: the least a page that
// types a poem costs. The same xterm.js with the page's options and font
// size, holding the focus, types the seeded poem on grolk's schedule (each character followed
// by its delay, each line end by the pause after a line), and each timer
// writes every character that has come due, in one write.
'use strict';

(async () => {
  const parameters = new URLSearchParams(window.location.search);
  const charDelayMs = Math.floor(Number(parameters.get('speed')) * 300) / 1000;
  const linePauseMs = Math.floor(charDelayMs * 1000 / 4) / 1000;
  const terminal = new Terminal({
    cols: 80,
    rows: 25,
    scrollback: 0,
    cursorBlink: false,
    fontFamily: '"DejaVu Sans Mono", monospace',
    fontSize: Number(parameters.get('font')),
    theme: {background: '#000000', foreground: '#c0c0c0', cursor: '#c0c0c0'},
  });
  terminal.open(document.getElementById('screen'));
  // Ready for keys, as grolk's screen is.
  terminal.focus();
  // Each piece of the poem with the delay after it.
  const pieces = [];
  for (const line of (await (await fetch('seeded_poem.txt')).text()).split('\n')) {
    for (const character of line) pieces.push([character, charDelayMs]);
    pieces.push(['\r\n', line ? linePauseMs : 0]);
  }
  terminal.write('\x1b[?25l\x1b[1;24r\x1b[H\x1b[2J');
  let next = 0;
  let dueAt = performance.now();
  function typeWhatIsDue() {
    const now = performance.now();
    let text = '';
    while (dueAt <= now) {
      const [piece, delayMs] = pieces[next];
      next = (next + 1) % pieces.length;
      text += piece;
      dueAt += delayMs;
    }
    if (text) terminal.write(text);
    setTimeout(typeWhatIsDue, Math.max(0, dueAt - performance.now()));
  }
  typeWhatIsDue();
})();
