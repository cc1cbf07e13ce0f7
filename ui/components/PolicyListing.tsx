import { policyLines, policyTitle } from '../core/policy';
import type { Policy } from '../core/model';
import { flag } from './attrs';

/** The policy as a numbered file in a terminal block; the line whose key is `highlight` is marked. */
export function PolicyListing({
  policy,
  highlight,
  title = policyTitle,
}: {
  policy: Policy;
  highlight?: string | null;
  title?: string;
}) {
  return (
    <div className="term pc">
      <div className="term-bar">
        <span className="mono">{title}</span>
        <span className="mono orange pc-who">Your rules</span>
      </div>
      <ol className="pc-body mono" aria-label={title}>
        {policyLines(policy).map((line, i) => (
          <li key={i} className="pc-line" data-hl={flag(line.key != null && line.key === highlight)}>
            <span className="pc-n" aria-hidden="true">
              {i + 1}
            </span>
            <span className="pc-code">
              {line.tokens.map((token, t) => (
                <span key={t} className={`pc-${token.kind}`}>
                  {token.text}
                </span>
              ))}
              {line.tail && <span className="pc-c pc-tail">{`  # ${line.tail}`}</span>}
            </span>
          </li>
        ))}
      </ol>
    </div>
  );
}
