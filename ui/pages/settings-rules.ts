// The Settings page's pure rules: reading the minimum-pay field and the update line.

/** Text the minimum-pay field accepts while it is being typed: digits with at most one point. */
const draftPattern = /^\d*\.?\d*$/;

/**
 * What an edit of the minimum-pay field does. `accept` false: the edit is refused and the field
 * keeps its previous text. `store` is the number to store, or null when the text is a number in
 * the making (a lone point) that stores nothing yet. An empty field is 0.
 */
export function readMinPay(text: string): { accept: boolean; store: number | null } {
  const trimmed = text.trim();
  if (!draftPattern.test(trimmed)) return { accept: false, store: null };
  if (trimmed === '') return { accept: true, store: 0 };
  const value = Number(trimmed);
  return { accept: true, store: Number.isFinite(value) ? value : null };
}

/** Whether the text typed so far still says the stored number (so the field keeps the typing). */
export const draftMatches = (draft: string, stored: number): boolean => {
  const read = readMinPay(draft);
  return read.accept && (read.store === null || read.store === stored);
};

