import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';

export default defineConfig({
  root: 'ui',
  // Fast refresh while developing; the build compiles JSX on its own.
  plugins: react().map((plugin) => ({ ...plugin, apply: 'serve' as const })),
  server: { host: '127.0.0.1', port: 5317, strictPort: true },
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    // Fonts and images stay files: the served policy allows no data: fonts.
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: false,
    reportCompressedSize: false,
  },
});
