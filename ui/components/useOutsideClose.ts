import { useEffect, useRef, useState, type Dispatch, type RefObject, type SetStateAction } from 'react';

export interface OutsideClose<T> {
  open: boolean;
  setOpen: Dispatch<SetStateAction<boolean>>;
  /** the element a press inside of keeps it open: the menu with the button that opens it */
  ref: RefObject<T | null>;
}

/**
 * An open state for a menu that a mouse press anywhere outside the ref's element closes,
 * and Escape too (the key then does nothing else).
 */
export function useOutsideClose<T extends Element = HTMLDivElement>(): OutsideClose<T> {
  const [open, setOpen] = useState(false);
  const ref = useRef<T | null>(null);
  useEffect(() => {
    if (!open) return;
    const close = (event: MouseEvent) => {
      if (!ref.current?.contains(event.target as Node)) setOpen(false);
    };
    const escape = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      event.preventDefault();
      setOpen(false);
    };
    document.addEventListener('mousedown', close);
    document.addEventListener('keydown', escape);
    return () => {
      document.removeEventListener('mousedown', close);
      document.removeEventListener('keydown', escape);
    };
  }, [open]);
  return { open, setOpen, ref };
}
