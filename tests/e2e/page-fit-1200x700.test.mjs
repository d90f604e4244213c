// Device tables, the bind dialog and the deployment page at 1200 × 700: see page-fit.mjs.
import { pageFitTests } from './page-fit.mjs';

pageFitTests(false);
