"""Placeholder, replaced below."""
def check_window(d, wid, tis):
    raise AssertionError("not written yet")
