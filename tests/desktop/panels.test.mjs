// The tray icon on real panels that other desktops use (see panels.mjs), each at the bottom and
// at the top of the screen: the icon shows when the app starts before the panel (a login
// races the two) and after it, and again when the panel restarts; a left click shows the
// popover beside the panel, inside the work area and off the icon; a click on the desktop, on
// an empty part of the panel or on the icon hides it; the menu's "Quit ZU Rozi" ends the app.
// Clicks are real pointer clicks: xdotool on X11, a virtual pointer under sway.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { distinctColours, expectExit, poll, savePng, screen, sleep, useDesktop } from './harness.mjs';
import { centre, changedBox, contains, describe, hosts, iconColours, iconContrast, nameOwned, overlaps } from './panels.mjs';

/**
 * @typedef {import('./harness.mjs').GroupProcess} GroupProcess
 * @typedef {import('./panels.mjs').HostScreen} HostScreen
 * @typedef {import('./panels.mjs').Icon} Icon
 * @typedef {import('./panels.mjs').Rect} Rect
 */

const hex = (rgb) => `#${rgb.map((c) => c.toString(16).padStart(2, '0')).join('')}`;

const desktop = useDesktop();

const popoverWidth = 360;
/** The popover's panel-side edge keeps this far from the panel. */
const gap = 6;
/** A click within this long after the popover hid on losing focus counts as the click that hid it. */
const reopenGuard = 250;
/** How soon the icon must show after the app or the panel (re)starts. */
const iconWithin = 5000;

/**
 * Waits for the running app's single-instance name on the bus, then for its tray to be made:
 * the app exports its notifier item at the end of its setup, for the whole run, whether a
 * watcher is there or not, under a name of its own. (Not its pages' paint: a host that comes
 * later than the app's grace for one is another case, and a slow page would make it that.)
 */
async function appUp(on, app) {
  for (const name of ['io.zu.Rozi', `org.kde.StatusNotifierItem-${app.pid}-1`]) {
    await poll(() => nameOwned(on.session, name), {
      message: `the app to own ${name} on the session bus`,
      whileRunning: app,
    });
  }
}

/**
 * The popover shows whole (360 wide, as tall as its page), lies inside the work area with
 * its panel-side edge 6 ± 1 px from the panel, leaves the icon uncovered and lies across the
 * icon's middle; answers what was measured.
 */
function checkPlacement(edge, popover, panel, area, icon) {
  const inside =
    popover.x >= area.x &&
    popover.y >= area.y &&
    popover.x + popover.width <= area.x + area.width &&
    popover.y + popover.height <= area.y + area.height;
  const distance = edge === 'bottom' ? panel.y - (popover.y + popover.height) : popover.y - (panel.y + panel.height);
  const measured =
    `popover ${describe(popover)}, panel ${describe(panel)}, work area ${describe(area)}, ` +
    `icon ${describe(icon)}; ${distance} px from the panel`;
  const whole = Math.abs(popover.width - popoverWidth) <= 2 && popover.height >= 320 && popover.height <= 640;
  assert.ok(whole, `the popover shows whole, ${popoverWidth} wide and 320 to 640 high: ${measured}`);
  assert.ok(inside, `the popover lies inside the work area: ${measured}`);
  assert.ok(Math.abs(distance - gap) <= 1, `the popover's ${edge} edge is 6 ± 1 px from the panel: ${measured}`);
  assert.ok(!overlaps(popover, icon), `the popover leaves the icon uncovered: ${measured}`);
  // centred on the icon, or shifted only as far as the work area's edge makes it: either way
  // across the icon's middle, not wherever a host's wrong coordinates would put it
  const middle = icon.x + icon.width / 2;
  const across = popover.x <= middle && middle <= popover.x + popover.width;
  assert.ok(across, `the popover lies across the icon's middle (x ${middle}): ${measured}`);
  return measured;
}

/** Polls `read` until it answers the same rectangle twice in a row; answers that. */
function steady(read, options) {
  let previous = '';
  return poll(async () => {
    const now = await read();
    const same = now && describe(now) === previous;
    previous = describe(now);
    return same && now;
  }, options);
}

/** The part of the work area next to the panel, 400 px deep, from 600 px left of the icon to its right. */
function besidePanel(edge, icon, panel, area) {
  const depth = 400;
  const left = Math.max(area.x, icon.x - 600);
  const right = Math.min(area.x + area.width, icon.x + icon.width + 200);
  const y = edge === 'bottom' ? panel.y - depth : panel.y + panel.height;
  return { x: left, y, width: right - left, height: depth };
}

/** A capture enlarged `factor` times each way, each device pixel interpolated between its logical neighbours. */
function enlarge(shot, factor) {
  const [width, height] = [shot.width * factor, shot.height * factor];
  const rgb = Buffer.alloc(width * height * 3);
  const at = (px, py, c) => shot.rgb[(Math.min(py, shot.height - 1) * shot.width + Math.min(px, shot.width - 1)) * 3 + c];
  for (let py = 0; py < height; py++) {
    const fy = Math.max(0, (py + 0.5) / factor - 0.5);
    const [y0, wy] = [Math.floor(fy), fy - Math.floor(fy)];
    for (let px = 0; px < width; px++) {
      const fx = Math.max(0, (px + 0.5) / factor - 0.5);
      const [x0, wx] = [Math.floor(fx), fx - Math.floor(fx)];
      for (let c = 0; c < 3; c++) {
        const top = at(x0, y0, c) * (1 - wx) + at(x0 + 1, y0, c) * wx;
        const bottom = at(x0, y0 + 1, c) * (1 - wx) + at(x0 + 1, y0 + 1, c) * wx;
        rgb[(py * width + px) * 3 + c] = Math.round(top * (1 - wy) + bottom * wy);
      }
    }
  }
  return { ...shot, width, height, rgb };
}

/**
 * How sharp a capture's edges are: the mean step between neighbouring pixels, each step
 * weighted by its own size. An edge drawn at the device's pixels changes in one step; one
 * drawn a scale lower and stretched changes over as many steps as the scale, each smaller.
 */
function sharpness(shot) {
  let [squares, steps] = [0, 0];
  const value = (px, py, c) => shot.rgb[(py * shot.width + px) * 3 + c];
  for (let py = 0; py < shot.height; py++) {
    for (let px = 0; px < shot.width; px++) {
      for (let c = 0; c < 3; c++) {
        for (const [nx, ny] of /** @type {[number, number][]} */ ([[px + 1, py], [px, py + 1]])) {
          if (nx >= shot.width || ny >= shot.height) continue;
          const step = Math.abs(value(nx, ny, c) - value(px, py, c));
          squares += step * step;
          steps += step;
        }
      }
    }
  }
  return steps ? squares / steps : 0;
}

for (const host of hosts) {
  for (const edge of host.edges ?? ['bottom', 'top']) {
    test(`${host.name}, panel at the ${edge}: icon, popover, click-away, toggle and menu`, async (t) => {
      const { screen: on, panel } = await host.open(desktop, edge);
      // endReported: a case has failed on the app having ended by itself; the app and its icon
      // are null until a case starts the app
      /** @type {{ app: GroupProcess, icon: Icon, panelUp: boolean, endReported: boolean }} */
      const state = { app: /** @type {any} */ (null), icon: /** @type {any} */ (null), panelUp: false, endReported: false };
      t.after(async () => {
        await state.app?.stop();
        await on.close();
      });
      const name = `panels-${host.name}-${edge}`;

      const startApp = () => {
        state.endReported = false;
        return (state.app = on.launch(['--hidden']));
      };
      const startPanel = async () => {
        await panel.start();
        state.panelUp = true;
      };
      /**
       * The app's icon in the panel now, or null; the app having ended ends the wait
       * (whileRunning). Only a bar at its own edge of the screen counts: mate-panel maps its
       * bar across the middle of the screen first and then slides it in from beyond the edge,
       * and an icon it has embedded by then stands in the middle of the screen a moment.
       */
      const iconNow = async () => {
        const rect = await on.panel();
        const atEdge = rect && (edge === 'top' ? rect.y <= 0 : rect.y + rect.height >= screen.height);
        return atEdge ? on.icon(state.app, rect) : null;
      };
      /** Waits for the app's icon in the panel, at most `timeout` ms; answers how long it took. */
      const waitIcon = async (timeout, why) => {
        const since = Date.now();
        const wait = { interval: 100, whileRunning: state.app };
        try {
          // where it stays: not a place on the way of a bar that slides in
          state.icon = await steady(iconNow, { ...wait, timeout, message: `the icon in the panel ${why}` });
          const took = Date.now() - since;
          // a host that may drop a new item a moment after showing it (GNOME's extension): the
          // icon counts once the host says it has settled the item, or, where it dropped it,
          // once the item it takes again has settled
          if (host.itemSettles) {
            const screenOf = /** @type {{ itemSettled?: (app: GroupProcess) => Promise<boolean> }} */ (/** @type {unknown} */ (on));
            if (!screenOf.itemSettled) throw new Error(`${host.name}'s screen does not tell when the host settled an item`);
            for (let dropped = 0; !(await screenOf.itemSettled(state.app)); dropped++) {
              if (dropped === 2) throw new Error(`the host dropped the app's item ${dropped + 1} times ${why}`);
              t.diagnostic(`the host dropped the app's item ${why}; it comes again`);
              await steady(iconNow, { ...wait, timeout: 10_000, message: `the icon in the panel, again, ${why}` });
            }
            state.icon = await steady(iconNow, { ...wait, timeout: 10_000, message: `the icon in the panel, settled, ${why}` });
          }
          return took;
        } catch (error) {
          const shot = savePng(await on.capture(), `${name}-no-icon.png`);
          const [items, rect] = [JSON.stringify(await on.items()), describe(await on.panel())];
          /** @type {Error} */ (error).message += `\nthe watcher's items: ${items}; the panel: ${rect}; screenshot: ${shot}`;
          throw error;
        }
      };
      /**
       * For a case that needs the icon: after a case before it failed, the app starts again
       * after the panel. An app that ended by itself fails the first case that finds it so,
       * whatever ended it; only then does a new one start for the cases after it.
       */
      const ensureIcon = async () => {
        if (!state.panelUp) await startPanel();
        if (state.app && !state.app.running && !state.endReported) {
          state.endReported = true;
          throw new Error(`the app ended before this case: ${JSON.stringify(state.app.exit)}\n${state.app.stderr.slice(-3000)}`);
        }
        if (state.app?.running) {
          const rect = await on.panel();
          const icon = rect && (await on.icon(state.app, rect).catch(() => null));
          if (icon) return (state.icon = icon);
          await state.app.stop();
        }
        startApp();
        await waitIcon(15_000, 'for this case (the app started again after the panel)');
        return state.icon;
      };
      const popoverShown = () => on.popover(state.app);
      /** What activates the item on this host: a left click, or a double click where the host says so. */
      const activate = (icon) =>
        host.openClick === 'double'
          ? /** @type {Required<Pick<HostScreen, 'doubleClick'>>} */ (on).doubleClick(...centre(icon))
          : on.click(...centre(icon), 1);
      /** Clicks the icon and waits for the popover to show and keep still; answers it. */
      const openPopover = async (why) => {
        const icon = await ensureIcon();
        let shown = await popoverShown();
        if (shown) return shown;
        const message = `the popover to show and keep still ${why}`;
        if (host.openClick === 'double') {
          // A host that opens its menu on one click takes a double click it handled too slowly
          // for that one click: its menu then shows and no Activate comes. The suite's double
          // click reaches it in one go; a menu instead of the popover says it did not.
          const [panelRect, area] = [await on.panel(), await on.workArea()];
          const beside = besidePanel(edge, icon, panelRect, area);
          const before = await on.capture(beside);
          await activate(icon);
          const shown = await steady(popoverShown, { timeout: 10_000, interval: 150, message }).catch((error) => error);
          if (!(shown instanceof Error)) return shown;
          const menu = changedBox(before, await on.capture(beside));
          if (menu) shown.message += `\nthe host showed its menu (${describe(menu)}) for the double click: it took it for one click`;
          throw shown;
        }
        await activate(icon);
        // the first show after a start paints the whole page, which takes seconds on a busy machine
        return steady(popoverShown, { timeout: 10_000, interval: 150, message });
      };
      // an app that ended shows no popover either: that fails the wait, it is no hiding
      const waitHidden = (why) =>
        poll(async () => !(await popoverShown()), {
          timeout: 10_000,
          interval: 50,
          message: `the popover to hide ${why}`,
          whileRunning: state.app,
        }).finally(() => {
          if (!state.app.running) state.endReported = true;
        });

      await t.test('the icon shows within 5 s when the app started before the panel', async (t) => {
        startApp();
        await appUp(on, state.app);
        await startPanel();
        const took = await waitIcon(iconWithin, 'within 5 s of the panel, the app having started first');
        t.diagnostic(`${state.icon.protocol} icon at ${describe(state.icon)} after ${took} ms`);
        assert.equal(state.icon.protocol, host.protocol, `the icon's form on ${host.name}`);
        // the mark stands out against the bar as graphics that carry meaning must: 3:1 or more
        // the part of the bar on the screen (a panel that slides in may stand out of it a moment)
        const panelNow = /** @type {Rect} */ (await on.panel());
        const top = Math.max(0, panelNow.y);
        const bottom = Math.min(screen.height, panelNow.y + panelNow.height);
        const bar = { ...panelNow, y: top, height: bottom - top };
        const shot = await on.capture(bar);
        const { bar: background, icon: drawn } = iconColours(shot, state.icon, bar);
        const ratio = iconContrast(shot, state.icon, bar);
        const colours = `the icon ${drawn ? hex(drawn) : 'none'} on the bar's ${hex(background)}`;
        t.diagnostic(`${colours}: ${ratio.toFixed(2)}:1`);
        assert.ok(ratio >= 3, `${colours} reads at ${ratio.toFixed(2)}:1, under 3:1`);
      });

      await t.test('a left click shows the popover beside the panel, inside the work area, off the icon', async (t) => {
        const popover = await openPopover('after a left click on the icon');
        const [panelRect, area] = [await on.panel(), await on.workArea()];
        savePng(await on.capture(), `${name}-popover.png`);
        if (on.kind === 'Wayland') {
          const views = await on.views(state.app);
          assert.deepEqual(
            views.map((view) => `${view.type} ${view.name} ${describe(view.rect)}`),
            [],
            'the popover is a layer surface, no window that sway manages (and frames with a title bar)',
          );
        }
        t.diagnostic(checkPlacement(edge, popover, panelRect, area, state.icon));
      });

      await t.test('a click on the desktop hides the popover', async () => {
        await openPopover('to be hidden');
        await on.click(Math.round(screen.width / 4), Math.round(screen.height / 2));
        await waitHidden('after a click on the desktop');
      });

      await t.test('a click on an empty part of the panel hides the popover', { skip: host.barClickAway === false && 'the host tells no client of a press on its bar' }, async () => {
        await sleep(reopenGuard + 50);
        await openPopover('to be hidden');
        const panelRect = /** @type {Rect} */ (await on.panel());
        await on.click(Math.round(panelRect.x + panelRect.width / 4), Math.round(panelRect.y + panelRect.height / 2));
        await waitHidden('after a click on an empty part of the panel');
      });

      await t.test('a click on the icon hides the popover, and the next one shows it again', async () => {
        await sleep(reopenGuard + 50);
        await openPopover('to be toggled');
        await activate(state.icon);
        await waitHidden('after a click on the icon while it showed');
        await sleep(500);
        assert.equal(await popoverShown(), null, 'the popover came back after the click that hid it');
        await openPopover('after a second click on the icon');
      });

      // A person leaves the pointer on the icon after opening the popover and holds the
      // button a moment longer than a test tool does.
      if (host.openClick !== 'double') {
        await t.test('a slow click on the icon, the pointer left on it, hides the popover for good', async () => {
          await sleep(reopenGuard + 50);
          await openPopover('to be hidden by a slow click');
          await on.slowClick(400);
          await waitHidden('after a slow click on the icon');
          await sleep(800);
          assert.equal(await popoverShown(), null, 'the popover came back on the release of the click that hid it');
        });
      }

      await t.test("a click on another program's window hides the popover", async () => {
        await sleep(reopenGuard + 50);
        const other = await on.otherWindow();
        try {
          const popover = await openPopover("over another program's window");
          const [px, py] = [other.x + Math.round(other.width / 4), other.y + Math.round(other.height / 2)];
          assert.ok(!contains(popover, px, py), `the point clicked (${px},${py}) lies off the popover`);
          await on.click(px, py);
          await waitHidden("after a click on another program's window");
        } finally {
          await other.process.stop();
        }
      });

      await t.test('the icon comes back within 5 s when the panel restarts, and still opens the popover', async (t) => {
        await ensureIcon();
        await panel.stop();
        state.panelUp = false;
        await startPanel();
        const took = await waitIcon(iconWithin, 'within 5 s of the panel restarting');
        t.diagnostic(`${state.icon.protocol} icon at ${describe(state.icon)} after ${took} ms`);
        await sleep(reopenGuard + 50);
        const popover = await openPopover('after the panel restarted');
        t.diagnostic(checkPlacement(edge, popover, await on.panel(), await on.workArea(), state.icon));
      });

      // Under sway the menu opens at the point as a surface of the app's own; it runs after
      // the click-away cases, so that a click the app's own surfaces took earlier must not
      // keep its later clicks from reaching the menu.
      /** Right-clicks the icon with the popover hidden and waits for the menu beside the panel; answers its box. */
      const openMenu = async (icon) => {
        if (await popoverShown()) {
          await sleep(reopenGuard + 50);
          await activate(icon);
          await waitHidden('on a click on the icon, before the menu');
        }
        // a menu shows beside the panel, near the icon: the screen changes there
        const [panelRect, area] = [await on.panel(), await on.workArea()];
        const beside = besidePanel(edge, icon, panelRect, area);
        const before = await on.capture(beside);
        await on.click(...centre(icon), 3);
        return steady(async () => changedBox(before, await on.capture(beside)), {
          timeout: 10_000,
          interval: 200,
          message: `a menu beside the panel (${describe(beside)}) after a right click`,
        });
      };

      // The entries above the sample states, chosen from the host's own menu with the keys
      // (where the suite can type: X11, and GNOME through the shell); on GNOME the popover's
      // entry comes first.
      if (on.keys) {
        await t.test('the menu\'s first entries, chosen with the keys: the popover, then the main window', async () => {
          const entries = host.openClick === 'double' ? ['compact', 'open'] : ['open', 'compact'];
          for (const entry of ['compact', 'open']) {
            const icon = await ensureIcon();
            await openMenu(icon);
            await on.keys(...Array(entries.indexOf(entry) + 1).fill('Down'), 'Return');
            if (entry === 'compact') {
              await steady(popoverShown, { timeout: 10_000, interval: 150, message: 'the popover after "Show compact view"' });
            } else {
              await poll(() => on.mainShown(state.app), { timeout: 10_000, message: 'the main window after "Open ZU Rozi"' });
              // back to the tray only: a new start, the icon again
              await state.app.stop();
              startApp();
              await waitIcon(15_000, 'after the main window was opened from the menu');
            }
          }
        });

        await t.test('a sample state from the menu\'s submenu, chosen with the keys, reaches the node model', async () => {
          const kept = join(on.session.paths.XDG_DATA_HOME, 'zu-rozi', 'state.json');
          const phase = () => {
            try {
              return JSON.parse(readFileSync(kept, 'utf8')).phase;
            } catch {
              return null; // not written yet
            }
          };
          await openMenu(await ensureIcon());
          // the third entry is the submenu (the keys pass over the separator); its sixth, "Paused"
          const toPaused = host.submenuOpensUnchosen ? 6 : 5;
          await on.keys('Down', 'Down', 'Down', 'Right', ...Array(toPaused).fill('Down'), 'Return');
          await poll(() => phase() === 'paused', {
            timeout: 10_000,
            whileRunning: state.app,
            message: `the kept node model in the phase "paused" after "Paused" (it is ${phase()})`,
          });
        });
      }

      await t.test('right click, then "Quit ZU Rozi" from the menu: the app exits with 0', async () => {
        const menu = await openMenu(await ensureIcon());
        savePng(await on.capture(), `${name}-menu.png`);
        // its last entry, a row's height up from its bottom edge (or as far as the host says:
        // GNOME's menus have padding and a shadow below it)
        await on.click(menu.x + Math.round(menu.width / 2), menu.y + menu.height - (host.lastEntryUp ?? 14));
        const exit = await expectExit(state.app, 10_000, '"Quit ZU Rozi" ends the app');
        const why = `"Quit ZU Rozi" ends the app with status 0\n${state.app.stderr}`;
        assert.deepEqual(exit, { code: 0, signal: null }, why);
      });

      await t.test('the icon shows within 5 s when the app starts after the panel; it opens the popover', async (t) => {
        if (!state.panelUp) await startPanel();
        await state.app?.stop();
        startApp();
        const took = await waitIcon(iconWithin, 'within 5 s of the app starting');
        t.diagnostic(`${state.icon.protocol} icon at ${describe(state.icon)} after ${took} ms`);
        assert.equal(state.icon.protocol, host.protocol, `the icon's form on ${host.name}`);
        await sleep(reopenGuard + 50);
        const popover = await openPopover('on the app started after the panel');
        t.diagnostic(checkPlacement(edge, popover, await on.panel(), await on.workArea(), state.icon));
      });

      // On a HiDPI screen what the app draws has the sharpness of the device's pixels: its
      // edges change in steps as large as they would in a logical capture, not in the
      // smaller, more numerous steps of a surface drawn at scale 1 and stretched.
      const sharpAtScale = async (t, what, rect) => {
        const full = await on.capture(rect, { scale: host.scale });
        const stretched = enlarge(await on.capture(rect), host.scale);
        savePng(full, `${name}-${what}-scale-${host.scale}.png`);
        const [drawn, enlarged] = [sharpness(full), sharpness(stretched)];
        const measured = `${describe(rect)}: edges step ${drawn.toFixed(1)}, the logical capture enlarged ${enlarged.toFixed(1)}`;
        t.diagnostic(`${what} ${measured}`);
        assert.ok(drawn >= 1.3 * enlarged, `the ${what} is drawn at the device's pixels: ${measured}`);
      };
      if (host.scale) {
        await t.test(`at scale ${host.scale} the icon and the popover are drawn at full resolution`, async (t) => {
          const icon = await ensureIcon();
          await sharpAtScale(t, 'icon', icon);
          await sharpAtScale(t, 'popover', await openPopover('at full resolution'));
        });
      }

      if (on.kind === 'Wayland') {
        await t.test('a second launch shows the main window, painted', async (t) => {
          await ensureIcon();
          const second = on.launch([]);
          const exit = await expectExit(second, 10_000, 'the second launch hands over and exits');
          assert.deepEqual(exit, { code: 0, signal: null }, second.stderr);
          const main = await poll(
            async () => (await on.views(state.app)).find((view) => view.rect.width >= 800 && view.rect.height >= 500),
            { timeout: 10_000, message: 'the main window as a window that sway manages' },
          );
          // the window shows the page, not one flat colour, once its fade-in has drawn a frame:
          // each capture is a frame the compositor has drawn
          let shot = await on.capture(main.rect);
          await poll(
            async () => distinctColours((shot = await on.capture(main.rect))) >= 50,
            { timeout: 10_000, interval: 250, whileRunning: state.app, message: 'the main window to show its page' },
          ).catch(() => {});
          savePng(shot, `${name}-main.png`);
          const colours = distinctColours(shot);
          assert.ok(colours >= 50, `the main window (${describe(main.rect)}) shows ${colours} colours`);
          if (host.scale) await sharpAtScale(t, 'page', main.rect);
        });
      }

    });
  }
}
