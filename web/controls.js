// The buttons beside the terminal: Hold/Resume, Step, Stop, the presentation
// mode and the downloads of an ended run's trace and weights. They act through window.digipat, the page's public
// interface, and follow its digipat:change events; they work by pointer,
// touch and keyboard alike, as plain buttons do.
(function () {
  'use strict';

  const holdButton = document.getElementById('hold');
  const stepButton = document.getElementById('step');
  const stopButton = document.getElementById('stop');
  const presentationButton = document.getElementById('presentation');
  const downloadButtons = {
    trace: document.getElementById('download-trace'),
    weights: document.getElementById('download-weights'),
  };

  function digipat() {
    return window.digipat;
  }

  // The program's keys go to the terminal: after a stop it waits for one.
  function focusTerminal() {
    const input = document.querySelector('#terminal textarea');
    if (input) input.focus({ preventScroll: true });
  }

  // Each button as the run allows it now.
  function follow() {
    const page = digipat();
    const running = Boolean(page) && page.state === 'running';
    const held = running && page.held === true;
    holdButton.textContent = held ? 'Resume' : 'Hold';
    holdButton.disabled = !running;
    stepButton.disabled = !held;
    stopButton.disabled = !running;
    const ended = Boolean(page) && page.state === 'ended' && page.seed !== null;
    Object.values(downloadButtons).forEach(function (button) { button.disabled = !ended; });
  }

  holdButton.addEventListener('click', function () {
    const page = digipat();
    if (!page) return;
    if (page.held) page.resume();
    else page.hold();
    follow();
  });

  stepButton.addEventListener('click', function () {
    const page = digipat();
    if (page) page.step();
    follow();
  });

  stopButton.addEventListener('click', function () {
    const page = digipat();
    if (page && page.stop()) focusTerminal();
    follow();
  });

  // A download of the run that has ended, named for its seed, through a link
  // to its Blob.
  function save(which) {
    const page = digipat();
    const blob = page ? page.download(which) : null;
    if (!blob) return;
    const url = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = url;
    link.download = `digipat-seed-${page.seed}-${which}.csv`;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  }

  Object.entries(downloadButtons).forEach(function ([which, button]) {
    button.addEventListener('click', function () { save(which); });
  });

  document.addEventListener('digipat:change', follow);

  // The presentation mode: the terminal and the panel alone, full screen
  // where the browser allows it. The button or Esc (outside the terminal,
  // whose Esc is the program's; full screen, the browser's Esc) leaves it.
  function presenting() {
    return document.body.classList.contains('presenting');
  }

  function setPresenting(on) {
    document.body.classList.toggle('presenting', on);
    presentationButton.setAttribute('aria-pressed', on ? 'true' : 'false');
    const root = document.documentElement;
    if (on && root.requestFullscreen && !document.fullscreenElement) {
      root.requestFullscreen().catch(function () {
        // Refused (no user gesture, or not allowed here): the page's own mode stays.
      });
    } else if (!on && document.fullscreenElement && document.exitFullscreen) {
      document.exitFullscreen().catch(function () {});
    }
  }

  presentationButton.addEventListener('click', function () {
    setPresenting(!presenting());
  });

  document.addEventListener('fullscreenchange', function () {
    if (!document.fullscreenElement && presenting()) setPresenting(false);
  });

  document.addEventListener('keydown', function (event) {
    if (event.key !== 'Escape' || !presenting()) return;
    if (event.target.closest && event.target.closest('#terminal')) return;
    setPresenting(false);
  });

  follow();
})();
