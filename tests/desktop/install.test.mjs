// What `make install` and `make package` deliver: the program, its menu entry and icons in
// the places the desktop looks, a package that declares what it needs, and an app that
// starts from its menu entry with the class and icon the entry names.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  binary,
  binDir,
  expectExit,
  launch,
  poll,
  properties,
  run,
  sessionFor,
  startInSession,
  useDesktop,
  waitPainted,
  waitPreferences,
  x,
} from './harness.mjs';

const desktop = useDesktop();
const stage = mkdtempSync(join(tmpdir(), 'zu-install-'));
const share = join(stage, 'usr/share');
const entryPath = join(share, 'applications/io.zu.Rozi.desktop');

const install = ['--install', binDir, '--prefix', '/usr'];
before(() => run('cmake', install, { env: { ...process.env, DESTDIR: stage }, timeout: 60_000 }));
after(() => rmSync(stage, { recursive: true, force: true }));

const entry = () => {
  const fields = {};
  for (const line of readFileSync(entryPath, 'utf8').split('\n')) {
    const eq = line.indexOf('=');
    if (eq > 0) fields[line.slice(0, eq)] = line.slice(eq + 1);
  }
  return fields;
};

describe('install', () => {
  test('puts the program, a valid menu entry and every icon under the prefix', async () => {
    assert.ok(existsSync(join(stage, 'usr/bin/zu-rozi')));
    await run('desktop-file-validate', [entryPath]);
    const fields = entry();
    assert.equal(fields.Name, 'ZU Rozi');
    assert.equal(fields.Icon, 'io.zu.Rozi');
    assert.equal(fields.StartupWMClass, 'zu-rozi');
    assert.match(fields.Exec, /^zu-rozi\b/);
    assert.match(fields.Categories, /Network;/);

    const icons = join(share, 'icons/hicolor');
    for (const size of [16, 24, 32, 48, 64, 128, 256]) {
      const png = join(icons, `${size}x${size}/apps/io.zu.Rozi.png`);
      assert.equal((await run('identify', ['-format', '%w %h', png])).trim(), `${size} ${size}`);
    }
    for (const svg of ['scalable/apps/io.zu.Rozi.svg', 'symbolic/apps/io.zu.Rozi-symbolic.svg']) {
      const text = readFileSync(join(icons, svg), 'utf8');
      assert.match(text, /^<svg [^>]*viewBox="[\d .]+"/);
      assert.match(text, / d="M[^"@]+Z"/, `${svg} carries the mark's outline`);
    }
    // the autostart entry is optional and off by default
    assert.equal(existsSync(join(stage, 'etc/xdg/autostart')), false);
  });

  test('the app starts from its menu entry, with the class and icon the entry names', async (t) => {
    const session = await sessionFor(t, desktop);
    const env = {
      PATH: `${join(stage, 'usr/bin')}:${process.env.PATH}`,
      XDG_DATA_DIRS: `${share}:/usr/share`,
    };
    const launcher = startInSession(session, 'gio', ['launch', entryPath], { env });
    const [id] = await poll(
      async () => {
        try {
          const found = (await x(desktop, 'xdotool', ['search', '--onlyvisible', '--class', '^zu-rozi$']))
            .split('\n')
            .filter(Boolean);
          return found.length > 0 && /** @type {[string, ...string[]]} */ (found);
        } catch {
          // xdotool answers 1 while nothing matches
          return false;
        }
      },
      { timeout: 20_000, message: `a window of class zu-rozi (launcher: ${launcher.stderr})` },
    );
    const props = await properties(desktop, id, ['WM_CLASS', '_NET_WM_PID', '_NET_WM_ICON', 'WM_NAME']);
    const pid = Number(props._NET_WM_PID);
    t.after(() => {
      try {
        process.kill(pid, 'SIGTERM');
      } catch {
        // already gone
      }
    });
    assert.equal(props.WM_CLASS, '"zu-rozi", "zu-rozi"');
    assert.equal(props.WM_NAME, '"ZU Rozi"');
    assert.ok(props._NET_WM_ICON, 'the window carries an icon');
    const exe = readlinkSync(`/proc/${pid}/exe`);
    assert.equal(exe, join(stage, 'usr/bin/zu-rozi'), 'the installed program was started');
    process.kill(pid, 'SIGTERM');
    await poll(() => !existsSync(`/proc/${pid}`), { timeout: 10_000, message: 'the app to quit' });
  });

  test('the installed program enrols itself at login on a fresh choice; from the build folder it waits for the switch', async (t) => {
    const session = await sessionFor(t, desktop);
    const entryAt = join(session.paths.XDG_CONFIG_HOME, 'autostart', 'io.zu.Rozi.desktop');
    // a running node whose kept record never made the choice: the default holds
    const state = join(session.paths.XDG_DATA_HOME, 'zu-rozi', 'state.json');
    mkdirSync(join(state, '..'), { recursive: true });
    const keep = () => writeFileSync(state, JSON.stringify({ phase: 'running' }));
    const stop = async (app) => {
      process.kill(app.pid, 'SIGTERM');
      assert.deepEqual(await expectExit(app, 10_000, 'the app to end on SIGTERM'), { code: 0, signal: null }, app.stderr);
    };

    keep();
    const installed = join(stage, 'usr/bin/zu-rozi');
    let app = startInSession(session, installed, ['--hidden'], { env: { ZU_BENCH: '1' } });
    // the page hands its choices over once it runs; once the app has applied them, the entry is there
    await waitPainted(app);
    assert.ok((await waitPreferences(app)).includes('start_at_login=on'));
    assert.ok(existsSync(entryAt), 'the installed program enrolled itself at login');
    const text = readFileSync(entryAt, 'utf8');
    assert.match(text, new RegExp(`^Exec=${installed.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')} --hidden$`, 'm'));
    await stop(app);

    rmSync(entryAt);
    keep();
    app = launch(session, 'zu-rozi', ['--hidden'], { bench: true });
    // the same choice handed over and applied: from the build folder, off
    await waitPainted(app);
    assert.ok((await waitPreferences(app)).includes('start_at_login=off'));
    assert.ok(app.running, app.stderr);
    assert.equal(existsSync(entryAt), false, `${binary('zu-rozi')} enrolled itself at login`);
    await stop(app);
  });
});

describe('package', () => {
  test('the .deb declares its runtime libraries and holds what install puts down', async () => {
    const out = mkdtempSync(join(tmpdir(), 'zu-deb-'));
    try {
      await run('cpack', ['-G', 'DEB', '-B', out, '--config', join(binDir, 'CPackConfig.cmake')], {
        timeout: 120_000,
      });
      const [deb] = readdirSync(out).filter((name) => name.endsWith('.deb'));
      assert.ok(deb, 'cpack made a .deb');
      const info = await run('dpkg-deb', ['-f', join(out, deb), 'Package', 'Depends', 'Section']);
      assert.match(info, /^Package: zu-rozi$/m);
      for (const library of ['libgtk-3-0', 'libwebkit2gtk-4.1-0', 'libbrotli1', 'libdbusmenu-glib4']) {
        assert.match(info, new RegExp(`Depends:.*\\b${library}\\b`), `depends on ${library}`);
      }
      const files = await run('dpkg-deb', ['-c', join(out, deb)]);
      for (const path of [
        './usr/bin/zu-rozi',
        './usr/share/applications/io.zu.Rozi.desktop',
        './usr/share/icons/hicolor/scalable/apps/io.zu.Rozi.svg',
        './usr/share/icons/hicolor/48x48/apps/io.zu.Rozi.png',
      ]) {
        assert.ok(files.includes(path), `the package holds ${path}`);
      }
    } finally {
      rmSync(out, { recursive: true, force: true });
    }
  });
});
