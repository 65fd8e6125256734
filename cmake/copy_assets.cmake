# Build step of velmo_assets: copies the fetched fonts FROM the set-up's folder TO the build tree.
# Missing fonts do not stop the build (the libraries do not need them); the tests that draw text
# fail then with a line that names FETCH.
file(GLOB fonts "${FROM}/*.woff2")
if(NOT fonts)
  message(WARNING "The interface fonts are missing from ${FROM}: run `${FETCH}` in the source tree")
  return()
endif()
file(GLOB licences "${FROM}/*-LICENSE" "${FROM}/VERSIONS")
file(MAKE_DIRECTORY "${TO}")
file(COPY ${fonts} ${licences} DESTINATION "${TO}")
