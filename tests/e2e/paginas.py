"""The pages the capture test visits, one row per picture.

Each row: the picture's name (the file is "captura-<name>.png"), the page id
the shell opens with, a text that shows once the page has read its state
(an XPath; None: the page's own heading), and what to do on the page before
the picture (a list of XPaths to click in order; empty for none).
"""

CAPTURAS = [
    # name, page id, wait for, clicks
    ("inicio", "inicio", "//main", []),
    ("configuracion", "configuracion", None, []),
]
