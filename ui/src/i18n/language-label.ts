import type { Language } from './languages';

/** A language's label: its flag in a small disc followed by its own name. */
export function languageLabel(language: Language | undefined): DocumentFragment {
  const fragment = document.createDocumentFragment();
  if (!language) return fragment;
  const flag = document.createElement('span');
  flag.className = 'language-flag';
  flag.innerHTML = language.flag;
  const name = document.createElement('span');
  name.className = 'language-name';
  name.textContent = language.name;
  fragment.append(flag, name);
  return fragment;
}
