// Addresses outside the app. The shell reads the same file to scope what a page may open.
import links from './links.json';

/** The companion wallet web application; the shell opens it and anything below it. */
export const walletAppUrl: string = links.walletApp;
/** The product's web site, linked from the browser demo. */
export const siteUrl: string = links.site;

/** The wallet application's host name, as shown in running text. */
export const walletAppHost: string = new URL(walletAppUrl).host;
