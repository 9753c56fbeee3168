// Stand-in host: fixpt.
