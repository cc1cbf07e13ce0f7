// What the app shows to assistive technologies: the page of each window, with its roles,
// names and states, exposed over AT-SPI. The session gets its own accessibility bus (the
// bus launcher of at-spi2-core, on the session's private D-Bus), the app runs with the
// toolkit's accessibility bridge on, and a small AT-SPI client (atspi_tree.py, through
// GObject introspection) reads the tree as a screen reader would.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';
import { accessibleSession, launch, poll, repoRoot, run, useDesktop, waitPainted } from './harness.mjs';

const desktop = useDesktop();
const client = join(repoRoot, 'tests', 'desktop', 'atspi_tree.py');

/** The app's tree as the AT-SPI client reads it. */
async function tree(session) {
  const out = await run('/usr/bin/python3', [client, 'zu-rozi'], { env: session.env, timeout: 30_000 });
  return JSON.parse(out).tree;
}

/** Every node below `root` (itself included) that `match` takes, depth first. */
function find(root, match, found = []) {
  if (!root) return found;
  if (match(root)) found.push(root);
  for (const child of root.children) find(child, match, found);
  return found;
}

const named = (role, name) => (n) => n.role === role && n.name === name;

/** Launches the app with `flags` and waits for a page in its tree that holds a button named `mark`. */
async function pageOf(session, flags, mark) {
  const app = launch(session, 'zu-rozi', flags, { bench: true });
  // the tree holds a page's nodes once the page has loaded
  await waitPainted(app);
  return poll(
    async () => {
      if (!app.running) throw new Error(`the app exited: ${app.stderr}`);
      const root = await tree(session);
      const page = find(root, (n) => n.role === 'document web' && find(n, (b) => b.name === mark).length)[0];
      return page ? { root, page } : null;
    },
    { timeout: 30_000, interval: 500, message: `a page with "${mark}" in the accessible tree` },
  );
}

test("the main window's page is exposed over AT-SPI with its roles, names and states", async (t) => {
  const session = await accessibleSession(t, desktop);
  const main = await pageOf(session, [], 'Collapse to tray');
  assert.equal(main.root.role, 'application');
  const window = find(main.root, (n) => n.role === 'frame' && n.name === 'ZU Rozi');
  assert.ok(window.length >= 1, 'the main window is a frame named "ZU Rozi"');
  assert.equal(main.page.name, 'ZU Rozi');

  const sections = find(main.page, (n) => n.role === 'landmark' && n.name === 'Sections')[0];
  assert.ok(sections, 'the navigation landmark');
  assert.deepEqual(
    sections.children.filter((n) => n.role === 'push button').map((n) => n.name),
    ['Overview', 'Jobs', 'Earnings', 'Explorer', 'Playground', 'Agents', 'Logs'],
  );
  // a switch shows its state; the names hold the visible text
  const power = find(main.page, (n) => n.name === 'Turn node off')[0];
  assert.ok(power, 'the node switch');
  assert.ok(power.states.includes('checked'), `the running node's switch is on: ${JSON.stringify(power)}`);
  assert.ok(find(main.page, named('push button', 'Diri, ZU Rozi overview')).length === 1);
  assert.ok(find(main.page, (n) => n.role === 'heading' && n.name === 'Earning on Testnet.').length === 1);
  for (const button of find(main.page, (n) => n.role === 'push button' && n.states.includes('showing'))) {
    assert.notEqual(button.name.trim(), '', `a button without a name: ${JSON.stringify(button)}`);
  }
});

test("the popover's page is exposed too, its figures pager a tab list", async (t) => {
  const session = await accessibleSession(t, desktop);
  const popover = await pageOf(session, ['--compact'], 'Open ZU Rozi window');
  assert.ok(find(popover.page, (n) => n.name === 'More').length === 1, 'the menu button');
  const tabs = find(popover.page, (n) => n.role === 'page tab list' && n.name === 'Figures')[0];
  assert.ok(tabs, `the figures pager: ${JSON.stringify(popover.page).slice(0, 2000)}`);
  const pages = find(tabs, (n) => n.role === 'page tab');
  assert.deepEqual(
    pages.map((n) => [n.name, n.states.includes('selected')]),
    [
      ['Now', true],
      ['Sharing', false],
      ['Record', false],
    ],
  );
});
