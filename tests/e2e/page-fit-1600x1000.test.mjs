// Device tables, the bind dialog and the deployment page at 1600 × 1000 (maximised): see page-fit.mjs.
import { pageFitTests } from './page-fit.mjs';

pageFitTests(true);
