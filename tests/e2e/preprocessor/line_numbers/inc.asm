
inc_label:
