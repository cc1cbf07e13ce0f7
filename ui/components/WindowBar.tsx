// The bar along the top of the main window, over its pages and over the setup wizard: the
// window's three lights and the product's name, then what the view puts there; and the
// "Sample" badge both show.
import type { ReactNode } from 'react';
import { collapseToTray } from '../core/bridge';
import { LogoMark } from './primitives';

export function WindowBar({
  className,
  closeTitle,
  onBrand,
  children,
}: {
  /** the view's own class beside `xw-bar` */
  className?: string;
  /** the close light's title */
  closeTitle: string;
  /** makes the product's name a button that does this */
  onBrand?: () => void;
  children?: ReactNode;
}) {
  const brand = (
    <>
      <LogoMark size={20} />
      <span className="xw-brand-text">Diri</span>
    </>
  );
  return (
    <header className={className ? `xw-bar ${className}` : 'xw-bar'}>
      <div className="xw-lights" role="group" aria-label="Window controls">
        <button type="button" className="light light-close" title={closeTitle} onClick={collapseToTray} />
        <button type="button" className="light light-min" title="Minimise" />
        <button type="button" className="light light-max" title="Zoom" />
      </div>
      {onBrand ? (
        <button type="button" className="xw-brand" aria-label="Diri, ZU Rozi overview" onClick={onBrand}>
          {brand}
        </button>
      ) : (
        <div className="xw-brand">{brand}</div>
      )}
      {children}
    </header>
  );
}

export function SampleBadge({ className }: { className?: string }) {
  return (
    <span
      className={className ? `xw-sample ${className}` : 'xw-sample'}
      title="Every figure in this app is illustrative: it runs no node"
    >
      Sample
    </span>
  );
}
