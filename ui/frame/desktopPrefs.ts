// The preferences the desktop shell carries out (start at login, keep running when the
// window closes, the daily summary), handed to it once per change, and the day's figure
// the shell asks for when the summary is due.
import { formatAmount } from '../core/format';
import { deriveFigures, type DiriModel } from '../core/model';

/** What `set_preferences` carries, as the shell names it. */
export interface ShellPreferences {
  start_at_login: boolean;
  keep_running_when_closed: boolean;
  notify_earnings: boolean;
}

/**
 * The preferences the shell should apply, or null while the node is in first run: the
 * setup's choices apply when its "Start node" starts the node.
 */
export function shellPreferences(model: DiriModel): ShellPreferences | null {
  if (model.phase === 'firstrun') return null;
  return {
    start_at_login: model.prefs.startAtLogin,
    keep_running_when_closed: model.prefs.keepRunningWhenClosed,
    notify_earnings: model.prefs.notifyEarnings,
  };
}

/** A listener for the store that sends the shell's preferences at once, then on each change. */
export function desktopPrefsSync(
  getModel: () => DiriModel,
  send: (prefs: ShellPreferences) => void,
): () => void {
  let last = '';
  return () => {
    const prefs = shellPreferences(getModel());
    if (!prefs) return;
    const key = JSON.stringify(prefs);
    if (key === last) return;
    last = key;
    send(prefs);
  };
}

/** The event the shell sends the main window when the day's summary is due. */
export const dailySummaryEvent = 'zu-node:daily-summary';

/** The day's earned figure as the summary shows it: "Earned {amount} ZU today". */
export const dailyAmount = (model: DiriModel, now: number): string => formatAmount(deriveFigures(model, now).earned, 4);
