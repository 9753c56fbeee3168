// Stand-in host: runtime_params.
