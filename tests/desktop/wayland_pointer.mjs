// A pointer for a Wayland compositor that has no input devices (a headless sway): a client of
// the compositor's virtual-pointer protocol (zwlr_virtual_pointer_manager_v1), spoken over the
// Wayland socket directly. Creating it gives the seat a pointer, so that clients such as
// swaybar get real motion and button events, as from a mouse.
import { connect } from 'node:net';
import { join } from 'node:path';

const BTN_LEFT = 0x110;
const BTN_RIGHT = 0x111;
const BTN_MIDDLE = 0x112;
const buttons = { 1: BTN_LEFT, 2: BTN_MIDDLE, 3: BTN_RIGHT };

/**
 * A Wayland message: object id, opcode and 32-bit arguments (numbers, or strings).
 * @param {number} object
 * @param {number} opcode
 * @param {readonly (number | string)[]} args
 */
export function message(object, opcode, args) {
  const words = [];
  for (const arg of args) {
    if (typeof arg === 'string') {
      const bytes = Buffer.from(`${arg}\0`, 'utf8');
      const padded = Buffer.alloc(Math.ceil(bytes.length / 4) * 4);
      bytes.copy(padded);
      words.push(Buffer.from(Uint32Array.of(bytes.length).buffer), padded);
    } else {
      words.push(Buffer.from(Uint32Array.of(arg >>> 0).buffer));
    }
  }
  const body = Buffer.concat(words);
  const head = Buffer.from(Uint32Array.of(object, ((8 + body.length) << 16) | opcode).buffer);
  return Buffer.concat([head, body]);
}

/**
 * Reads a string argument at `offset` of a message body; answers it and the next offset.
 * @param {Buffer} body
 * @param {number} offset
 * @returns {[string, number]}
 */
function readString(body, offset) {
  const length = body.readUInt32LE(offset);
  const text = body.toString('utf8', offset + 4, offset + 4 + Math.max(0, length - 1));
  return [text, offset + 4 + Math.ceil(length / 4) * 4];
}

export class WaylandPointer {
  /**
   * Connects to the compositor at `runtimeDir`/`display`, finds its virtual-pointer manager and
   * makes a pointer on its default seat; `width`×`height` is the extent of absolute motions.
   * @param {string} runtimeDir
   * @param {string} display
   * @param {{ width: number, height: number }} extent
   */
  static async open(runtimeDir, display, { width, height }) {
    const pointer = new WaylandPointer(width, height);
    await pointer.start(join(runtimeDir, display));
    return pointer;
  }

  /**
   * @param {number} width
   * @param {number} height
   */
  constructor(width, height) {
    this.width = width;
    this.height = height;
    this.time = 0;
    /** @type {string | null} */
    this.error = null;
    this.nextId = 2;
    /** @type {Map<number, (value?: unknown) => void>} sync callbacks by id */
    this.callbacks = new Map();
    /** @type {Map<string, { name: number, version: number }>} by interface */
    this.globals = new Map();
  }

  /**
   * Connects to the compositor at `path` and asks for its globals; answers the one named
   * `interface`, failing when the compositor offers none (`what` says what it is for).
   * @param {string} path
   * @param {string} interface_
   * @param {string} what
   */
  async connect(path, interface_, what) {
    /** @type {import('node:net').Socket} */
    this.socket = connect(path);
    let pending = Buffer.alloc(0);
    this.socket.on('data', (chunk) => {
      pending = Buffer.concat([pending, chunk]);
      while (pending.length >= 8) {
        const word = pending.readUInt32LE(4);
        const size = word >>> 16;
        if (pending.length < size) break;
        this.event(pending.readUInt32LE(0), word & 0xffff, pending.subarray(8, size));
        pending = pending.subarray(size);
      }
    });
    await new Promise((done, fail) => {
      this.socket.once('connect', done).once('error', fail);
    });
    this.socket.on('error', (error) => (this.error ??= error.message));
    /** @type {number} */
    this.registry = this.nextId++;
    this.socket.write(message(1, 1, [this.registry])); // wl_display.get_registry
    await this.roundTrip(); // every global announced
    const found = this.globals.get(interface_);
    if (!found) throw new Error(`the compositor offers no ${what} (globals: ${[...this.globals.keys()]})`);
    return found;
  }

  /** @param {string} path */
  async start(path) {
    const found = await this.connect(path, 'zwlr_virtual_pointer_manager_v1', 'virtual pointer');
    const manager = this.nextId++;
    /** @type {number} */
    this.pointer = this.nextId++;
    // wl_registry.bind(name, interface, version, id), then create_virtual_pointer(no seat: the default one)
    this.socket.write(message(this.registry, 0, [found.name, 'zwlr_virtual_pointer_manager_v1', 1, manager]));
    this.socket.write(message(manager, 0, [0, this.pointer]));
    await this.roundTrip();
  }

  /**
   * @param {number} object
   * @param {number} opcode
   * @param {Buffer} body
   */
  event(object, opcode, body) {
    if (object === 1 && opcode === 0) {
      // wl_display.error(object, code, message)
      this.error = readString(body, 8)[0];
      for (const done of this.callbacks.values()) done();
    } else if (object === this.registry && opcode === 0) {
      const name = body.readUInt32LE(0);
      const [iface, next] = readString(body, 4);
      this.globals.set(iface, { name, version: body.readUInt32LE(next) });
    } else if (this.callbacks.has(object) && opcode === 0) {
      const done = /** @type {(value?: unknown) => void} */ (this.callbacks.get(object));
      this.callbacks.delete(object);
      done();
    }
  }

  /** Waits until the compositor has handled every request sent so far (wl_display.sync). */
  async roundTrip() {
    const id = this.nextId++;
    const answered = new Promise((done) => this.callbacks.set(id, done));
    this.socket.write(message(1, 0, [id]));
    let timer;
    const late = new Promise((_, fail) => {
      timer = setTimeout(() => fail(new Error('the compositor did not answer within 5 s')), 5000);
    });
    try {
      await Promise.race([answered, late]);
    } finally {
      clearTimeout(timer);
    }
    if (this.error) throw new Error(`the compositor refused the virtual pointer: ${this.error}`);
  }

  /**
   * @param {number} opcode
   * @param {readonly (number | string)[]} args
   */
  send(opcode, args) {
    if (this.error) throw new Error(`the virtual pointer is gone: ${this.error}`);
    this.socket.write(message(this.pointer, opcode, args));
    this.socket.write(message(this.pointer, 4, [])); // frame
  }

  /**
   * Moves to (x, y) in the output layout's pixels.
   * @param {number} x
   * @param {number} y
   */
  async move(x, y) {
    this.send(1, [(this.time += 10), Math.round(x), Math.round(y), this.width, this.height]);
    await this.roundTrip();
  }

  /**
   * Presses (`pressed`) or releases `button` (1 left, 2 middle, 3 right) where the pointer is.
   * @param {keyof typeof buttons} button
   * @param {boolean} pressed
   */
  async button(button, pressed) {
    this.send(2, [(this.time += 10), buttons[button], pressed ? 1 : 0]);
    await this.roundTrip();
  }

  /**
   * Moves to (x, y) and presses and releases `button` there.
   * @param {number} x
   * @param {number} y
   * @param {keyof typeof buttons} [button]
   */
  async click(x, y, button = 1) {
    await this.move(x, y);
    for (const pressed of [true, false]) {
      await new Promise((done) => setTimeout(done, 30));
      await this.button(button, pressed);
    }
  }

  close() {
    this.socket?.destroy();
  }
}
