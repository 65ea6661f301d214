// The shared view library; its views arrive in their own files.
