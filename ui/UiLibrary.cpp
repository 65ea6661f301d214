// The shared view library: design tokens and the views many screens share.
