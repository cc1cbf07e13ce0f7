// Checks the shell from inside a page, then reports through what the desktop tests can see
// from outside: on the first run it quits the app, on the second it collapses the main
// window. Any failed check stops it there, so the window simply stays up, listing what
// passed and what did not.
const shell = window.__ZU_SHELL__;
const list = document.getElementById('checks');

function report(name, ok, detail = '') {
  const item = document.createElement('li');
  item.dataset.ok = String(ok);
  item.textContent = `${ok ? 'ok' : 'FAILED'}: ${name}${detail ? ` (${detail})` : ''}`;
  list.append(item);
  return ok;
}

async function refusal(call) {
  try {
    await call();
    return 'answered instead of refusing';
  } catch (error) {
    return error instanceof Error ? error.message : `rejected with a non-Error: ${String(error)}`;
  }
}

async function refuses(name, call, expected) {
  const message = await refusal(call);
  return report(name, message === expected, message === expected ? '' : `got ${JSON.stringify(message)}`);
}

function roundTrip() {
  const event = 'zu-probe:echo';
  // members out of alphabetical order, and text that must survive the trip unchanged
  const payload = {
    nonce: Math.random().toString(36).slice(2),
    text: 'ZU Rozi · → “quoted” \u2212 ✓ </script>',
    list: [1, null, true, 0.5],
  };
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve('no delivery within 3 s'), 3000);
    shell
      .listen(event, (received) => {
        clearTimeout(timer);
        resolve(JSON.stringify(received) === JSON.stringify(payload) ? '' : `got ${JSON.stringify(received)}`);
      })
      .then(() => shell.emit(event, payload))
      .catch((error) => {
        clearTimeout(timer);
        resolve(`refused: ${error && error.message}`);
      });
  });
}

// An inline script added now must be blocked too, and reported as a breach of the
// script policy: the first one did not just fail on its own.
function inlineRefused() {
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve('no securitypolicyviolation event within 2 s'), 2000);
    document.addEventListener(
      'securitypolicyviolation',
      (event) => {
        clearTimeout(timer);
        const directive = event.effectiveDirective || event.violatedDirective;
        resolve(/^script-src/.test(directive) ? '' : `the violation was of ${directive}`);
      },
      { once: true },
    );
    const script = document.createElement('script');
    script.textContent = 'window.inlineRan = true';
    document.head.append(script);
  });
}

function countRun() {
  const runs = Number(localStorage.getItem('zu-probe:runs') ?? '0') + 1;
  localStorage.setItem('zu-probe:runs', String(runs));
  return runs;
}

async function probe() {
  if (!report('the inline script was blocked', window.inlineRan !== true)) return;
  const refused = await inlineRefused();
  if (!report('an added inline script is refused by the script policy', refused === '' && !window.inlineRan, refused))
    return;
  if (!report('the shell bridge is there', typeof shell?.invoke === 'function')) return;
  if (
    !(await refuses(
      'fit_popover without a height is refused',
      () => shell.invoke('fit_popover', {}),
      'invalid args `height` for command `fit_popover`: missing field `height`',
    ))
  )
    return;
  if (!(await refuses('an unknown command is refused', () => shell.invoke('nope', {}), 'unknown command `nope`')))
    return;
  for (const url of ['https://example.com/', 'https://wallet.zevoru.example.evil.test/x']) {
    if (!(await refuses(`opening ${url} is refused`, () => shell.openUrl(url), `url not allowed: ${url}`))) return;
  }
  const echoed = await roundTrip();
  if (!report('an emitted event comes back to its sender', echoed === '', echoed)) return;

  const runs = countRun();
  report(`run ${runs} counted in local storage`, true);
  if (runs === 1) await shell.invoke('quit', {});
  else if (runs === 2) await shell.invoke('collapse', {});
}

// the popover loads the same document at /compact; only the main window probes
if (location.pathname === '/') {
  probe().catch((error) => report('the probe ran to its end', false, String(error && error.stack)));
}
