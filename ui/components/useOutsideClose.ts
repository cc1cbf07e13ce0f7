import { useEffect, useRef, useState, type Dispatch, type RefObject, type SetStateAction } from 'react';

export interface OutsideClose<T> {
  open: boolean;
  setOpen: Dispatch<SetStateAction<boolean>>;
  /** the element a press inside of keeps it open: the menu with the button that opens it */
  ref: RefObject<T | null>;
}

/**
 * An open state for a menu that a mouse press anywhere outside the ref's element closes,
 * and Escape too (the key then does nothing else), and the focus going elsewhere.
 */
export function useOutsideClose<T extends Element = HTMLDivElement>(): OutsideClose<T> {
  const [open, setOpen] = useState(false);
  const ref = useRef<T | null>(null);
  useEffect(() => {
    if (!open) return;
    // closed by a key, it gives the focus back to its button (the one that says it is expanded)
    const giveBack = () => ref.current?.querySelector<HTMLElement>('[aria-expanded]')?.focus();
    // the focus moving out of it closes it too
    const leave = (event: FocusEvent) => {
      if (!ref.current?.contains(event.target as Node)) setOpen(false);
    };
    const close = (event: MouseEvent) => {
      if (!ref.current?.contains(event.target as Node)) setOpen(false);
    };
    const escape = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      event.preventDefault();
      setOpen(false);
      giveBack();
    };
    document.addEventListener('mousedown', close);
    document.addEventListener('keydown', escape);
    document.addEventListener('focusin', leave);
    return () => {
      document.removeEventListener('focusin', leave);
      document.removeEventListener('mousedown', close);
      document.removeEventListener('keydown', escape);
    };
  }, [open]);
  return { open, setOpen, ref };
}
