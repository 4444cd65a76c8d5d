# The Debian package, made by CPack from the install rules: `cpack -G DEB` in the build folder
# (scripts/package.sh) writes telmaro_VERSION_ARCH.deb there.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME telmaro)
set(CPACK_PACKAGE_VENDOR VORNESK)
set(CPACK_PACKAGE_CONTACT "VORNESK <telmaro@vornesk.jp>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese postal code and address lookup")
set(CPACK_PACKAGE_DESCRIPTION [[
TELMARO looks up Japanese postal codes (yubin bango) in a local database. The
user types a town-area name in romaji, shown as half-width kana while typing,
or the first digits of a postal code, or picks a prefecture and a city. A
picked record is shown as thirteen ready-made strings (the postal code with
and without hyphen in half-width and full-width digits, the municipality
code, the prefecture and the address in kanji and in kana); a click copies
one to the clipboard.

The package holds the program, the database built from Japan Post's data,
telmaro-lookup, which finds the postal codes of whole addresses on the
command line, telmaro-server, which serves the same look-up over HTTP (a JSON
API, a zipcloud-compatible search and a web page in Japanese) with a systemd
unit that is installed but not enabled, and telmaro-mkdb, which builds a fresh
database from Japan Post's current downloads (ken_all.zip, jigyosyo.zip).]])
set(CPACK_PACKAGE_INSTALL_DIRECTORY telmaro)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
# Libraries as dpkg-shlibdeps finds them, plus what is loaded at run time: the Japanese Gothic
# font the windows fall back to, and Qt's platform plugins (a window needs one).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-qpa-plugins")
# telmaro-mkdb --download checks the server certificates against the system's roots; Qt's own
# texts (a text box's context menu, the file dialog) come in Japanese from Qt's translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ca-certificates, qt6-translations-l10n")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)
