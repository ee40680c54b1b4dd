#include "JpkiTestSupport.hpp"

#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

namespace ekyc::test {

namespace {

// Fixed RSA-2048 test keys, so that each test process does not spend its time generating keys.
constexpr const char* CA_KEY_PEM =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIIEvQIBADANBgkqhkiG9w0BAQEFAASCBKcwggSjAgEAAoIBAQCPKaRHoMaOIpyK\n"
    "F33HwVypKsZr81DfNwv/ncyPDHNjt3FN7LXD6TjezNHAluOVYjoDZHHLnMFXL3j2\n"
    "ElSsZ8wWWczzKq7004oqMB7C+CNRXQNeWbwUBHOuXxG0Q1NzFUGePqO/j55i8DIh\n"
    "l5BRzINkYP4N6RVY0IsdHggr/uSjZ2F0R65oCioCxtWv39xFiKYK+l9lA6eM2cBN\n"
    "nhhYn7PQzBT5N7cSiHvEs+1Wm2nllHYG+lCoAQNt7KsyIHStf+189ZOGlMoS+dmb\n"
    "I9n2ph25HQiGJD2bwlzsSlTw+QYaCxARadsBvfUExKfxsnGy286+vzf+HgQomCT5\n"
    "CbfLQ2UjAgMBAAECggEAAPu8ACh466AC2D+3Rpv0HgDpoB+3koKrb8Exey2fK/nB\n"
    "6s3HqvfCHCJb5B+FM31/eKS2Fm5FlAwkaCTPFtIR3v6PppXC7STWvfV8LXnU5SQc\n"
    "C1ty/4IG14/Lpuwr5hEYM6iOh/HPqSc53GdAQnTLI7m8pxS4feyzvHAub3LtTOUQ\n"
    "MRxrJCbzySteX2mDEKql38WQz5Y474Hk3awQZDJdSlCCHZYOVdwC45Nj0KrMObKL\n"
    "AXDjp33CTsa3JTAbaJhfbaw1HDWTs5EP3bJ5rPAFl7lISJFySVM2Ezp0SXTuPzQE\n"
    "C1tj1DnvnccQfeWHHwhn/W6irbMdBBLOu0ltnhtH6QKBgQDJoh8TglcIuQIjx9mq\n"
    "atOSAex5v4y0i7wyLHC0L49nsrO8Md4rUzs8FdOTRQbP7sWDWka92VNCzYmFu6ik\n"
    "HHjOJlxSWZOjfgYC46EWZIkDniF/mdr2l1jj9S17pGR0f6Y/ZMccmT/3nYyLRzgM\n"
    "OLXNPJ3clqmaCMVeE4Gg54MKKQKBgQC1w4ttXIEO5aOsmolwyqNQcw0x4FFztUqX\n"
    "Y5G3u/BI3P64lmTNwHbrR/Tvuh9Zreym5hNxjp0aQ0GZzce5OLHz7kbeG/X2qvgx\n"
    "FCmgCig5SyIaa9cZ/2TbKWBOCzebZ64Mb2PMCkvcaJmW0mY8EFSgRD5+1MzJPNc6\n"
    "KiqeLr22awKBgEgVGjD6Rq0KntY1yv3ehNZMs8JulRmyXsw9EOmJmyXCP/kGhttM\n"
    "PP/k+adLZP0O6jNkIagbOmXGXuSdStOojhN8qUKTXXF0SyfbQqpjtIvDi0w3r4y6\n"
    "XH/aFbF++p6fR8qf94Kk0rZt72GXS1UrLOs7QWAryGQVwKE6Lfxc537JAoGBAKJo\n"
    "bOZ0pyRmb87D7laH2VEC3CFaq6zVqiaG4ybmmJaiUD8iskNd22PzUZn6FhUNYMzn\n"
    "+yuWIC3dNnp08iY/0FGC8HN5TFbxAP7pYyAKs1IuHfS5suMZ3kYtPE2/nBoRk+Ss\n"
    "iuE/ufTgyYuHx62XceYZ1DWDcs/EuxLPpnDclsqtAoGAdTYcpa31RP0mvkJJjelH\n"
    "UjFiMvskXqt5BLPy2kWL5yXkrRo+ToWQueThVn7rZSKb1TtUjeGgAvPPjM2nfSIq\n"
    "cD9xaf28hZ4aXl+5Z1+sOAokwBVRWS1MH+1wQlrgX8LgLVEvrY3Ou2OzByhsL131\n"
    "dCV1kiZbzQWNq0mLUfNsmhY=\n"
    "-----END PRIVATE KEY-----\n";

constexpr const char* USER_AUTH_KEY_PEM =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIIEvAIBADANBgkqhkiG9w0BAQEFAASCBKYwggSiAgEAAoIBAQDZhMTB4odKctRF\n"
    "t/D/a9cm0C4CCxDSoBcuEo8t/wmK2LR1XyGDIMjPIv0lHyXNdC1P17CdglpFW7WK\n"
    "uMlTBcArCCLkgjHe/jnBumZisleikG0tjDxhjwJjFnRCGC4Y4GtOe43xiqhWOePJ\n"
    "hRLAXAp3X9e31g9Pju3mdeRQaH37PwUgE/WVh8zMhOVJ0NTeJ1hr4BMxJrnVbEGU\n"
    "XAXkz7y+5tWvUvymWC3N+8bFXs7WmvVTI//7d+r0prdk6CSwI5lquD7/MXFY6RI+\n"
    "C44jhEMHUhBa4hahf9AD8N0528j9pOxOy9GXjgonn3DnM3Z61z5fmWuZpDk98a3h\n"
    "MknVQfOfAgMBAAECgf81aGQLyUoA/Z6O7XaIG/JuudNtiG6Y/5FDvriNtzXFKt3/\n"
    "qoCP+up38Y0R2W9uuaodXkX/QgJV4MD7l9FEkUl5R2GTAvbypTAbhakLt1ComakQ\n"
    "YV5yA4aShKe92+jjV1uT6Z3L+fZ/x7cBw/P7RzBvQ6tqnJJKZDtzNhFrY6pmmAxb\n"
    "pPCGBnXehldEEM7OATBFJkvA2XnkfpOlXVx2F1ZsFCeWpWKQ6ihrh41ghpEg5D4T\n"
    "uTDUlEyrk8x53owmN56jW1ycy7R5hwUmYmWRhYIX9kEiTekJ647sWHgkxWi7zoFZ\n"
    "yVLFJ7BLMOHIY6kUcFfCw6jqCqZe3gR+6MXkP4ECgYEA99k1w5NpzG/TYl5bnUTQ\n"
    "KJj8WGqwFZvTXmZ9av+1912OrfVT5/0zH/oySscTMZFeY/YDqNSlOLbC9im+EiEX\n"
    "0A0JCffaLhdplKH3CjJY7DPQILElPLhnV93mvVbAO+tv0cnkgXuGjmIq1f5aTN+C\n"
    "N44fpIB3qusCSlN1HzOukocCgYEA4KwxWONsnLgZYgbkoEW9nUAOzl7jq6zqwgaL\n"
    "YEIYQ0ofHXIUt0mraiMGGzXVJtMUEzyu9XpgtnY+748iacF1dG19K9gnbKCNLzbx\n"
    "IA/Bt8/Y9II5wvxnfgXZZgpGGY+VS1UrjK3c40C1opSLI5+VDPytApbmL43rexft\n"
    "hsmipCkCgYEAuEewSfJZP8AFk6ZEx/JaM1VMixEIS4jI5++cYOowCfRuGbnG4T7J\n"
    "vITyz9ak1r4XSIuqvOUe08RPwWfYAvLIGdEXX2oBtzOBNRoX7GTy6Oy9WxFbdoJF\n"
    "lHdREIZn+CVdxsYuOHf32/Xxk5rC2VV2JIhvzogWcea6lTjoZIKw0hECgYEAtlaJ\n"
    "Zh6M01QGJax6eCihjrGiUpJoK7gWfolZLDH4BwRs5DTl4ysC1wy9s++ooe3E6Sfi\n"
    "xo8fVnX49eswfqvnaypA4Ah5VoumiZ8Jan/fNBKXfTkDL+AxDfIpUcscwTnqbE0f\n"
    "Hvkrv7OQtfXgRnUJPpUCxIs7HXUMm8X7m9yhBqECgYB1s9zUmlW2hF1ehnNBmmFA\n"
    "nvmwzXbCKAJdq2CZOqvrCIp0DiZBhLcM9W0rfPIqQQgSrMHS6eIPlkRQJjGb6Jxo\n"
    "dFwmX+WsinMlbupD/pedcTJz5ZxNvPLln07Fv5SJ7QxzoA/MeBMKk11smG2Nvw53\n"
    "vxYQEQTdpr6nlWLpoeXmFw==\n"
    "-----END PRIVATE KEY-----\n";

constexpr const char* SIGNING_KEY_PEM =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIIEvQIBADANBgkqhkiG9w0BAQEFAASCBKcwggSjAgEAAoIBAQDFhSJiWKl4+Q1A\n"
    "/9BTWtWBQDo3lqzhQsWbhXqO/LQJQRJWeCFsJf/OjtJOzebPIKp5z0ETcNqfGmaX\n"
    "AAL94zdlEIUMGbQQU/+CM+PGqCxWHzZEMyTzt4wvWpd6pxjvUhQl2Yt6necBZDQz\n"
    "KmM+jxTWffYKK9KgXTyC/NzOZWIdEPCQB1SZcicOpAShjq24Hp0u/yabIexj7n3v\n"
    "zl6lXYTHvpAh4i2awA9aFpEmUP6QU7nx0j5UAVURh8Kq4HPnQauHZsYaugleGl0t\n"
    "SY+9blePwSLm4tSWfh15Mx9surn5aet38eYb0nfqRMka7s+qUq0vGQEirGmxTesL\n"
    "vIM7o1ifAgMBAAECggEAD/s53fubsrlyWuKX24N+jn4NqwPA9yggG8ZAAiO5X9C1\n"
    "1OzUkqiJOxBC1rRByygZQwPQf+v72sjkqUdx9oYU34a0c4pjQrlZJt+Su9C0ANl2\n"
    "2l78/wJh3RvKV9bMGK9rO+jCW7U899enG/pMNcdj6Ae6PMM9wB+EtUbgvFgA1gyt\n"
    "ZHpDGr6Kf7bTbhIOmcPGLNgzpyBDUlAhgfBW/uAfvRGuNZLbFi86nu90CxygiL6u\n"
    "aV9iZQjPFMGZyNgOQW6UUDz8jc4PUkvMTlGk77QmbIVYGgeCEP1DubT3H4UT8p9W\n"
    "jn8CPoNB4GjvbbBEmM7ulFSIzHiLCg3E7huUnRrQeQKBgQDsfCE0ZkTid+QSqOU6\n"
    "NRX4hdP+amL/T+hziER9EaH+mcpfigFyNDukrzyzZdE+8wZr1jwBep/8VvlsOkZP\n"
    "rZPUmza6DxijlXuoKvKoK/DFHeer+6JLMk3rlpw0v4K2oZhe4T3cMuL0gxRpS0i9\n"
    "MW1lEWd6OeCzGKoT2LYe+66PywKBgQDV0doJrEkLjOKmeB8wTEIvHy5RwHRrvfhR\n"
    "qOK8S8DrxE+CU14xy8U3JYgzKGPrMRSvwK3gU/BrFfZGGbCTj23ar/1WBIhsCHKX\n"
    "IQIYre6OYsxBKFo+uq/TxeEAw77P7AJZjBzag5+r22Jl9etFHz8W43bmwEEovtFo\n"
    "B7u/ZRwX/QKBgHTn0EplHDyQZDFNSTSDNb9L+UbWNOZeDF3AyYrCgsCoKkEcqiZY\n"
    "5/s7ndhZxx1FarE4kSVyB1DpdhgonsWY23HI4T8NY3LK3Px/bsHwJvBrHjIJDWv7\n"
    "DEYgiEwTOH0sWXTeCISoq0WQ3zBGRUkx/BBwkCT+I7Slxr5U7YNXjC4NAoGAVibV\n"
    "uWwHinXbpMNlnao8SIxBt4LZ5ceHVC++G6xSMSzJ9HLu0xWNgujGdgZiLBN8iEwU\n"
    "QvzPM/aHYjtboDj8RE8AvjXZWd4Vfbs5AwShyBEax24g3oGN8sAaJpq4OUKYt8fy\n"
    "oEDEhxRAE2EAyLsMSoagE92G44nvCgGDrlxo82kCgYEAiRN88QRPlVIlddV5fx9S\n"
    "IclG8rxVY9O7IasnS1kIrVQmvYHdftRBNQbvrhWMg2Ddf9jlYEkF83TUrYxBeUNg\n"
    "f12oFmHtFfWyRpkGozGTW8BWWVMWIygP02wCa8Eu+jVCIaOqcpuM8F37DAOW9+WC\n"
    "9ssztqFvjRkwdkgg9xbBuQk=\n"
    "-----END PRIVATE KEY-----\n";

EvpPkeyPtr readKey(const char* pem) {
  BIO* bio = BIO_new_mem_buf(pem, -1);
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  return EvpPkeyPtr(key, EVP_PKEY_free);
}

}  // namespace

const VirtualJpkiContents::Keys& jpkiKeys() {
  static const VirtualJpkiContents::Keys keys{readKey(CA_KEY_PEM), readKey(USER_AUTH_KEY_PEM), readKey(SIGNING_KEY_PEM)};
  return keys;
}

const VirtualJpkiContents& jpkiContents() {
  static const VirtualJpkiContents contents = VirtualJpkiContents::make(jpkiKeys());
  return contents;
}

Bytes sha(const Bytes& data, const std::string& opensslName) {
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int len = 0;
  const EVP_MD* md = EVP_get_digestbyname(opensslName.c_str());
  if (md == nullptr || EVP_Digest(data.data(), data.size(), out.data(), &len, md, nullptr) != 1) return {};
  out.resize(len);
  return out;
}

bool verifySignature(const Bytes& certificateDer, const std::string& opensslName, const Bytes& data,
                     const Bytes& signature) {
  const unsigned char* p = certificateDer.data();
  std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &p, static_cast<long>(certificateDer.size())),
                                                   X509_free);
  if (!cert) return false;
  const EVP_MD* md = EVP_get_digestbyname(opensslName.c_str());
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_PKEY_CTX* pctx = nullptr;
  if (md == nullptr || !ctx ||
      EVP_DigestVerifyInit(ctx.get(), &pctx, md, nullptr, X509_get0_pubkey(cert.get())) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1) {
    return false;
  }
  return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), data.data(), data.size()) == 1;
}

namespace {

xmlNode* findElement(xmlNode* node, const char* name) {
  for (xmlNode* n = node; n != nullptr; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0) return n;
    if (xmlNode* found = findElement(n->children, name)) return found;
  }
  return nullptr;
}

std::string content(xmlNode* node) {
  if (node == nullptr) return {};
  xmlChar* text = xmlNodeGetContent(node);
  std::string out = text ? reinterpret_cast<const char*>(text) : "";
  xmlFree(text);
  return out;
}

std::string canonical(xmlDoc* doc) {
  xmlChar* out = nullptr;
  const int len = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 0, &out);
  std::string result = len >= 0 && out ? std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(len)) : "";
  xmlFree(out);
  return result;
}

}  // namespace

XmlCheck checkXml(const std::string& document) {
  XmlCheck check;
  xmlDoc* doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), "consent.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) return check;
  check.wellFormed = true;
  xmlNode* root = xmlDocGetRootElement(doc);
  check.rootName = reinterpret_cast<const char*>(root->name);
  for (xmlNode* n = root->last; n != nullptr; n = n->prev) {
    if (n->type == XML_ELEMENT_NODE) {
      check.lastChildOfRoot = reinterpret_cast<const char*>(n->name);
      break;
    }
  }
  if (xmlNode* signedInfo = findElement(root, "SignedInfo")) {
    xmlDoc* copy = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlDocSetRootElement(copy, xmlDocCopyNode(signedInfo, copy, 1));
    check.canonicalSignedInfo = canonical(copy);
    xmlFreeDoc(copy);
  }
  if (xmlNode* reference = findElement(root, "Reference")) {
    check.referenceHasUri = xmlHasProp(reference, reinterpret_cast<const xmlChar*>("URI")) != nullptr;
  }
  check.digestValue = content(findElement(root, "DigestValue"));
  check.signatureValue = content(findElement(root, "SignatureValue"));
  check.certificate = content(findElement(root, "X509Certificate"));
  if (xmlNode* signature = findElement(root, "Signature")) {
    check.signatureHasNamespace = signature->ns != nullptr || signature->nsDef != nullptr;
    xmlUnlinkNode(signature);
    xmlFreeNode(signature);
  }
  check.canonicalWithoutSignature = canonical(doc);
  xmlFreeDoc(doc);
  return check;
}

}  // namespace ekyc::test
