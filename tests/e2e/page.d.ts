// What the browser tests add to the pages they open (init scripts and evaluated functions),
// beside what the interface itself declares on the window (the shell's bridge and desktop).
import type {} from '../../ui/core/bridge';
import type {} from '../../ui/core/desktop';

declare global {
  interface Window {
    /** harness.mjs: what the page asked of the stand-in shell, in order */
    __shellCalls: { op: 'invoke' | 'emit' | 'openUrl'; command?: string; args?: Record<string, unknown>; event?: string; url?: string }[];
    /** harness.mjs: delivers a shell event to the page's listeners */
    __deliver(event: string, payload?: unknown): void;
    /** a11y.test.mjs: axe-core, evaluated into the page */
    axe: typeof import('axe-core');
    /** demo.test.mjs: the demo opened from another page */
    harness: Window | null;
    /** keyboard.test.mjs: how each Tab stop looks unfocused, and how to read it */
    __unfocused: Map<Element, string>;
    __look(el: Element): string;
    /** robustness.test.mjs: the node models the page sent to the other window */
    __sent: { from: string; model: Record<string, unknown> }[];
  }
}

export {};
