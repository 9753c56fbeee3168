// Stand-in host: hardware.
