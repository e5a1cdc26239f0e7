# The program's wait, which the bounds come from.
WAIT_S = 4.0
