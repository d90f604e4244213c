/** True only in builds made for end-to-end tests (the host's testing seams are on). */
declare const __VANTOR_TEST_HOOKS__: boolean;
