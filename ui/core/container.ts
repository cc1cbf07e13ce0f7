// The container of the node model: the one record of this page and the views that follow
// it. Records are replaced, never changed, so views compare by identity; a change that
// leaves the record as it was replaces nothing and tells nobody.
import { isPlainObject, samePlain } from './model';
import type { DiriModel } from './types';

export interface ModelContainer {
  get(): DiriModel;
  /** Adds a listener, called with no arguments after every change; answers its removal. */
  subscribe(listener: () => void): () => void;
  /**
   * Lays `patch` over the record: the new record is kept (the `keep` given at creation),
   * then the listeners hear of it. Answers whether anything changed.
   */
  commit(patch: Partial<DiriModel>): boolean;
  /** Takes a whole record from elsewhere: the listeners hear of it, but it is not kept again. */
  receive(record: DiriModel): boolean;
}

/** Freezes a record and the records inside it, so a view can never change what it was handed. */
function freeze(model: DiriModel): DiriModel {
  for (const value of Object.values(model)) {
    if (isPlainObject(value) && !Object.isFrozen(value)) {
      for (const inner of Object.values(value)) if (isPlainObject(inner)) Object.freeze(inner);
      Object.freeze(value);
    }
  }
  return Object.freeze(model);
}

export function createContainer(initial: DiriModel, keep: (record: DiriModel) => void = () => {}): ModelContainer {
  const listeners = new Set<() => void>();
  let record = freeze(initial);

  const replace = (next: DiriModel): boolean => {
    if (samePlain(next, record)) return false;
    record = freeze(next);
    return true;
  };
  const notify = () => {
    for (const listener of [...listeners]) listener();
  };

  return {
    get: () => record,
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    commit(patch) {
      if (!replace({ ...record, ...patch })) return false;
      keep(record);
      notify();
      return true;
    },
    receive(next) {
      if (!replace(next)) return false;
      notify();
      return true;
    },
  };
}
