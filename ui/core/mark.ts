// The product mark: the monogram "ZU" in its 30.001 × 32 box, edge to edge.
// The site icon (public/zu.svg) draws the same outline, filled orange.

export const markViewBox = '0 0 30.001 32';

export const markPath =
  'M0 0H14V5L5.6 27H14V32H0V27L8.4 5H0Z M16 0H21V24A2.0005 2.0005 0 0 0 25.001 24V0H30.001V25A7.0005 7.0005 0 0 1 16 25Z';
