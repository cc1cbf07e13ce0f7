// What the desktop suite and the benchmarks share to run programs in a private session:
// temporary folders and started processes that go away even when this process ends without
// cleaning up (an interrupt, a crash), and the folders and bus configuration of a session.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

/** Started and not yet stopped, each in its own process group: should we end early, these go with us. */
export const live = new Set();
const tempDirs = new Set();

function killLive() {
  for (const proc of live) {
    try {
      process.kill(-proc.pid, 'SIGKILL');
    } catch {
      // gone already
    }
  }
  live.clear();
  for (const dir of tempDirs) rmSync(dir, { recursive: true, force: true });
  tempDirs.clear();
}

process.on('exit', killLive);
for (const [signal, number] of [
  ['SIGINT', 2],
  ['SIGTERM', 15],
  ['SIGHUP', 1],
]) {
  process.once(signal, () => {
    killLive();
    process.exit(128 + number);
  });
}

/** A new temporary folder, removed at the latest when this process ends. */
export function tempDir(prefix) {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  tempDirs.add(dir);
  return dir;
}

export function removeTempDir(dir) {
  rmSync(dir, { recursive: true, force: true });
  tempDirs.delete(dir);
}

/**
 * XDG and home folders under `dir`, and a configuration for a private D-Bus session bus that
 * listens in `dir` and has no service folders, so it never starts anything of its own.
 * Starting and stopping the bus is the caller's.
 */
export function sessionFolders(dir) {
  const paths = {
    HOME: join(dir, 'home'),
    XDG_DATA_HOME: join(dir, 'data'),
    XDG_CACHE_HOME: join(dir, 'cache'),
    XDG_CONFIG_HOME: join(dir, 'config'),
    XDG_RUNTIME_DIR: join(dir, 'runtime'),
  };
  for (const path of Object.values(paths)) mkdirSync(path, { mode: 0o700 });
  const busConfig = join(dir, 'bus.conf');
  writeFileSync(
    busConfig,
    `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=${dir}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`,
  );
  return { paths, busConfig };
}
