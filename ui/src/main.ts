// The page's entry point.
import { start } from './start';

start().catch((e: unknown) => console.error('start-up failed', e));
