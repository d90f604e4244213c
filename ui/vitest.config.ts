import { defineConfig } from 'vitest/config';

export default defineConfig({
  // As in a release bundle: the end-to-end test hooks are compiled out.
  define: { __VANTOR_TEST_HOOKS__: 'false' },
  test: {
    include: ['tests/unit/**/*.test.ts'],
  },
});
