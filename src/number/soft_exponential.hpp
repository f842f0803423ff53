// Exp of a SoftExtended: the exponential in integer fixed point, rounded once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "number/soft_extended.hpp"
#include "number/wide_integer.hpp"

namespace digipat {

// exp(x), within one unit in the last place of the 64-bit significand and
// correctly rounded on nearly every argument: exp(0) is exactly 1, exp(-inf) is
// 0, exp(+inf) and results beyond the extended range are +inf, tiny results
// are subnormals or 0, and a NaN stays a NaN.
constexpr SoftExtended Exp(SoftExtended x);

namespace extended_detail::exponential {

// exp(x) = 2^k 2^(j/256) exp(r), where x = (256 k + j) ln2/256 + r with
// |r| <= ln2/512 < 2^-9.5. exp(r) - 1 is its Taylor series to degree 10,
// whose remainder is below 2^-130; all of it is integer fixed point carrying
// about 124 bits, rounded once at the end. Reducing to the nearest step rather
// than the one below keeps a tiny negative x on j = 0, where the table entry
// is exact.
//
// Near 0 that is not enough: when 1 + x is exactly halfway between two
// extended values, x^2/2 alone decides the rounding, and for |x| near 2^-65
// it is below 2^-130. There the series 1 + x + x^2/2 + x^3/6 is summed
// directly with 190 fraction bits.

// |x| lies in [2^scale, 2^(scale + 1)).
inline constexpr int kLargestScale = 13;
inline constexpr int kSmallestReducedScale = -56;
// Below 2^-65 in magnitude exp(x) rounds to 1 on either side.
inline constexpr int kSmallestScale = -65;
// The reduction works in units of 2^-177: x below 2^14 fits 191 bits, and
// keeps every bit for any scale used.
inline constexpr int kReductionFractionBits = 177;
// ln2/256 in units of 2^-177.
inline constexpr Triple kLn2Step{0x00000162e42fefa3ULL, 0x9ef35793c7673007ULL,
                                 0xe5ed5e81e6864ce5ULL};
// 256/ln2 in units of 2^-32, for the first estimate of the reduction count
// from the top word of x, which is in units of 2^-49.
inline constexpr std::uint64_t kStepsPerUnit = 0x00000171547652b8ULL;
inline constexpr int kStepsShift = kReductionFractionBits - 128 + 32;
// The reduced argument, and the series, in units of 2^-128.
inline constexpr int kRestShift = kReductionFractionBits - 128;
inline constexpr int kTableBits = 8;
// The direct series near 0 in units of 2^-190.
inline constexpr int kNearZeroFractionBits = 190;

// 1/k! for k = 10 down to 7 in units of 2^-64: these terms are multiplied by
// r^7 < 2^-59 in the end, so 64 bits are enough.
inline constexpr std::array<std::uint64_t, 4> kHighOrderCoefficients = {
    0x0000049f93edde28ULL, 0x00002e3bc74aad8eULL, 0x0001a01a01a01a02ULL, 0x000d00d00d00d00dULL};
// 1/k! for k = 6 down to 2 in units of 2^-128.
inline constexpr std::array<Wide, 5> kLowOrderCoefficients = {{
    {0x005b05b05b05b05bULL, 0x05b05b05b05b05b0ULL},
    {0x0222222222222222ULL, 0x2222222222222222ULL},
    {0x0aaaaaaaaaaaaaaaULL, 0xaaaaaaaaaaaaaaabULL},
    {0x2aaaaaaaaaaaaaaaULL, 0xaaaaaaaaaaaaaaabULL},
    {0x8000000000000000ULL, 0x0000000000000000ULL},
}};
// 2^(j/256) for j = 0..255, rounded to nearest in units of 2^-127.
inline constexpr std::array<Wide, 256> kPowersOfTwo = {{
    {0x8000000000000000ULL, 0x0000000000000000ULL}, {0x8058d7d2d5e5f6b0ULL, 0x94d589f608ee4aa2ULL},
    {0x80b1ed4fd999ab6cULL, 0x25335719b6e6fd20ULL}, {0x810b40a1d81406d4ULL, 0x0cef03ab14a66550ULL},
    {0x8164d1f3bc030773ULL, 0x7be56527bd14def5ULL}, {0x81bea1708dde6055ULL, 0xa047bab784691314ULL},
    {0x8218af4373fc25ebULL, 0x9c7cd106d23f3768ULL}, {0x8272fb97b2a5894cULL, 0x3793aa0d08c818fbULL},
    {0x82cd8698ac2ba1d7ULL, 0x3e2a475b46520bffULL}, {0x83285071e0fc4546ULL, 0x90950cc78d29f057ULL},
    {0x8383594eefb6ee36ULL, 0xe201d4ec3d93f684ULL}, {0x83dea15b9541b132ULL, 0x334544586ffe6d47ULL},
    {0x843a28c3acde4046ULL, 0x1af92eca13fd1582ULL}, {0x8495efb3303efd2fULL, 0xf38ffeb805e1418aULL},
    {0x84f1f656379c1a29ULL, 0x0f03062c26b5ba5dULL}, {0x854e3cd8f9c8c95dULL, 0x16c873d1d378c1caULL},
    {0x85aac367cc487b14ULL, 0xc5c95b8c2154c1b2ULL}, {0x86078a2f23642a9fULL, 0x3120da439de139d7ULL},
    {0x8664915b923fba03ULL, 0xdb82dc49ee2f4556ULL}, {0x86c1d919caef5c87ULL, 0xd6437819d2bd2d28ULL},
    {0x871f61969e8d1010ULL, 0x3a1727c57b52a956ULL}, {0x877d2afefd4e256cULL, 0x48c8757fbc915a95ULL},
    {0x87db357ff698d791ULL, 0x9048eec50a1328a7ULL}, {0x88398146b919f1d4ULL, 0x6eb1692fdd53eae0ULL},
    {0x88980e8092da8527ULL, 0x5df8d76c98c67563ULL}, {0x88f6dd5af155ac6bULL, 0x75611f8091c09a2aULL},
    {0x8955ee03618e5fdcULL, 0x95d69926b4717b94ULL}, {0x89b540a7902557a3ULL, 0xbdc116dc8c41c9a5ULL},
    {0x8a14d575496efd9aULL, 0x080ca1d92c3680c2ULL}, {0x8a74ac9a79896e46ULL, 0xe17c640bb54a0880ULL},
    {0x8ad4c6452c728924ULL, 0x06ab9eeab09dfc95ULL}, {0x8b3522a38e1e1031ULL, 0xe47705d43464e763ULL},
    {0x8b95c1e3ea8bd6e6ULL, 0xfbe4628758a53c90ULL}, {0x8bf6a434adde0084ULL, 0xf1ff1562d3210f95ULL},
    {0x8c57c9c4646f4dddULL, 0xfb85cd1e1282e4beULL}, {0x8cb932c1bae97a95ULL, 0x5bb0be2fc1058a5aULL},
    {0x8d1adf5b7e5ba9e5ULL, 0xb4c7b4968e41ad36ULL}, {0x8d7ccfc09c50e2f7ULL, 0xf0b496d24ffd47a7ULL},
    {0x8ddf042022e69cd5ULL, 0x8f395a213f1afcd6ULL}, {0x8e417ca940e35a01ULL, 0x2ef0021f191cf149ULL},
    {0x8ea4398b45cd53c0ULL, 0x2dc0144c8783d4c6ULL}, {0x8f073af5a2013520ULL, 0x44feee692437dd30ULL},
    {0x8f6a8117e6c8e5c4ULL, 0x0cffb0890e8f2827ULL}, {0x8fce0c21c6726481ULL, 0x5b6bed0a147a1e4aULL},
    {0x9031dc431466b1dcULL, 0x775814a8494e87e2ULL}, {0x9095f1abc540ca6bULL, 0x25a59f95591d3369ULL},
    {0x90fa4c8beee4b12aULL, 0x97e9494a5eda5b0fULL}, {0x915eed13c89689d3ULL, 0x4fb5577d69ec8f1cULL},
    {0x91c3d373ab11c336ULL, 0x0fd6d8e0ae5ac9d8ULL}, {0x9228ffdc10a051acULL, 0xfcc911ca996308c7ULL},
    {0x928e727d9531f9acULL, 0x155bef4f4a408d4eULL}, {0x92f42b88f673aa7cULL, 0x34495863658add37ULL},
    {0x935a2b2f13e6e92bULL, 0xd339940e9d924ee7ULL}, {0x93c071a0eef94bc0ULL, 0xcf80bf3ced7215a4ULL},
    {0x9426ff0fab1c04b6ULL, 0x78ae781e504b3fedULL}, {0x948dd3ac8ddb7ed3ULL, 0x38dd7bfe34302f47ULL},
    {0x94f4efa8fef70961ULL, 0x2e8afad12551de54ULL}, {0x955c5336887894d5ULL, 0x179cdd2deb188865ULL},
    {0x95c3fe86d6cc7feeULL, 0xf52329c7e55c4221ULL}, {0x962bf1cbb8d9755fULL, 0xd74b2295db70edd2ULL},
    {0x96942d3720185a00ULL, 0x48ea9b683a9c22c5ULL}, {0x96fcb0fb20ac4ba2ULL, 0xd9ff779c3306ab72ULL},
    {0x97657d49f17ab08eULL, 0x507a2ea91c19d7b1ULL}, {0x97ce9255ec4357abULL, 0x0eaab35095b52861ULL},
    {0x9837f0518db8a96fULL, 0x46ad23182e42f6f6ULL}, {0x98a1976f7597e995ULL, 0x9a3f3f3fcd09b8c5ULL},
    {0x990b87e266c189a9ULL, 0xce78e18047c36ef2ULL}, {0x9975c1dd47518c77ULL, 0x42f869619cf2439cULL},
    {0x99e0459320b7fa64ULL, 0xe43086cb34b5fcafULL}, {0x9a4b13371fd166caULL, 0x58a6cf77e5beb8a5ULL},
    {0x9ab62afc94ff864aULL, 0x311a3b1b9d79c6b7ULL}, {0x9b218d16f441d63cULL, 0xebb5f9347a27e2ecULL},
    {0x9b8d39b9d54e5538ULL, 0xa2a817a2a3cc3f1fULL}, {0x9bf93118f3aa4cc1ULL, 0x46ac2629b8815747ULL},
    {0x9c6573682ec32c2dULL, 0x4e586cdf686429dfULL}, {0x9cd200db8a0774caULL, 0xcb406e3ad9773804ULL},
    {0x9d3ed9a72cffb750ULL, 0xde494cf050e99b0bULL}, {0x9dabfdff6367a2a9ULL, 0x8cdc4dffe30eb47cULL},
    {0x9e196e189d472420ULL, 0x00f9145ac79bbaf0ULL}, {0x9e872a276f0b98ffULL, 0x46846142638811baULL},
    {0x9ef5326091a111adULL, 0xa0911f09ebb9fdd1ULL}, {0x9f6386f8e28ba650ULL, 0x99c84736435e6432ULL},
    {0x9fd228256400dd05ULL, 0xfb80d520c197dc61ULL}, {0xa041161b3d0121bdULL, 0xdf8b6f4d0484a2c7ULL},
    {0xa0b0510fb9714fc2ULL, 0x192dc79edb0fd9a9ULL}, {0xa11fd9384a344cf7ULL, 0x3a47e99d64571a93ULL},
    {0xa18faeca8544b6e3ULL, 0x8221ca08667640f1ULL}, {0xa1ffd1fc25cea188ULL, 0x0be9704c0029ada6ULL},
    {0xa27043030c496818ULL, 0x9b7a04ef80cfdea8ULL}, {0xa2e102153e918f9eULL, 0x6f99f41381c73d2eULL},
    {0xa3520f68e802bb92ULL, 0x897a2c914ecbefa0ULL}, {0xa3c36b345991b47bULL, 0xe1e25775199c692aULL},
    {0xa43515ae09e6809eULL, 0x0d1db4831781e1efULL}, {0xa4a70f0c95768ec4ULL, 0xd76a1b661607d701ULL},
    {0xa5195786be9ef339ULL, 0x6c5e7a37cac3230fULL}, {0xa58bef536dbeb6edULL, 0xa4780d7681030488ULL},
    {0xa5fed6a9b15138eaULL, 0x1cbd7f621710701bULL}, {0xa6720dc0be08a20bULL, 0xc52d2157ab991a23ULL},
    {0xa6e594cfeee86b1dULL, 0x9b778d4f06624259ULL}, {0xa7596c0ec55ff55bULL, 0x505a3450b5b8623cULL},
    {0xa7cd93b4e9653569ULL, 0x9ec5b4d5039f72afULL}, {0xa8420bfa298f70d1ULL, 0x24da4dba32f60bd9ULL},
    {0xa8b6d5167b320e08ULL, 0x97a96426c110c874ULL}, {0xa92bef41fa77771bULL, 0x3395e0808475ed17ULL},
    {0xa9a15ab4ea7c0ef8ULL, 0x541e24ec3531fa73ULL}, {0xaa1717a7b5693979ULL, 0x26d192d5f7dddb31ULL},
    {0xaa8d2652ec907629ULL, 0x76310121a6533932ULL}, {0xab0386ef48868de0ULL, 0x923d2e22820c8895ULL},
    {0xab7a39b5a93ed337ULL, 0x658023b2759e0079ULL}, {0xabf13edf162675e8ULL, 0xce6eb508c771633bULL},
    {0xac6896a4be3fe929ULL, 0x5e15b9a1de79764aULL}, {0xace0413ff83e5d03ULL, 0xa62373033e27431eULL},
    {0xad583eea42a14ac6ULL, 0x4980a8c8f59a2ec4ULL}, {0xadd08fdd43d01491ULL, 0x0bd67b983cca3b70ULL},
    {0xae493452ca35b80eULL, 0x258dc0b4c35101ecULL}, {0xaec22c84cc5c9465ULL, 0x2b0ae97537a936e8ULL},
    {0xaf3b78ad690a4374ULL, 0xdf26101ccbb35033ULL}, {0xafb51906e75b8661ULL, 0x5221c32306e4386aULL},
    {0xb02f0dcbb6e04583ULL, 0xb7ac9524371d9a75ULL}, {0xb0a957366fb7a3c9ULL, 0x67c9570984dea5c3ULL},
    {0xb123f581d2ac258fULL, 0x87d037e96d215d8eULL}, {0xb19ee8e8c94feb08ULL, 0xe217d72c9cab9711ULL},
    {0xb21a31a66618fe3bULL, 0x7c38a6276cd27208ULL}, {0xb295cff5e47db4a3ULL, 0x8546cb183ee9fed3ULL},
    {0xb311c412a9112489ULL, 0x3ecf14dc798a519cULL}, {0xb38e0e38419fae17ULL, 0x8cda7939ecc7d67aULL},
    {0xb40aaea2654b9840ULL, 0xe2b913dcf9938360ULL}, {0xb487a58cf4a9c180ULL, 0x4bd9aeb445c9c1c5ULL},
    {0xb504f333f9de6484ULL, 0x597d89b3754abe9fULL}, {0xb58297d3a8b9f0d1ULL, 0xc7a964d4e87196bcULL},
    {0xb60093a85ed5f76bULL, 0xb54cc007a799fef6ULL}, {0xb67ee6eea3b22b8fULL, 0x5536de2e611e77f3ULL},
    {0xb6fd91e328d17791ULL, 0x07165f0ddd541a5aULL}, {0xb77c94c2c9d725e8ULL, 0xd16c3ca6e9bcae4aULL},
    {0xb7fbefca8ca41e7cULL, 0x3f0da79f109dffceULL}, {0xb87ba337a1743833ULL, 0xac89a8b54cbd898dULL},
    {0xb8fbaf4762fb9ee9ULL, 0x1b879778566b65a2ULL}, {0xb97c143756844dbeULL, 0xabfa653a71b9dc81ULL},
    {0xb9fcd2452c0b9deaULL, 0xe4d27345588c1571ULL}, {0xba7de9aebe5fea08ULL, 0xffac314dc38da102ULL},
    {0xbaff5ab2133e45fbULL, 0x74d519d24593838cULL}, {0xbb81258d5b704b6fULL, 0x0ee2d228feff0a32ULL},
    {0xbc034a7ef2e9fb0cULL, 0xd7014042c595d95fULL}, {0xbc85c9c560e7b269ULL, 0x350c555ba7bde9dfULL},
    {0xbd08a39f580c36beULL, 0xa8811fb66d0faf7aULL}, {0xbd8bd84bb67ed482ULL, 0x894f72e46efb3f23ULL},
    {0xbe0f6809860993e2ULL, 0x499a22c9bab1596eULL}, {0xbe935317fc378237ULL, 0xbb7f6e57167312d1ULL},
    {0xbf1799b67a731082ULL, 0xe815d0abcbf0b851ULL}, {0xbf9c3c248e2486f8ULL, 0x0ee306cee52467c3ULL},
    {0xc0213aa1f0d08db0ULL, 0x6f33b24d1aa75383ULL}, {0xc0a6956e8836ca8cULL, 0x86e1a2a3a9ae34a7ULL},
    {0xc12c4cca66709456ULL, 0x7c457d59a50087b5ULL}, {0xc1b260f5ca0fbb33ULL, 0x73463be57aa79440ULL},
    {0xc238d2311e3d6672ULL, 0x97b5cbe3204a9b88ULL}, {0xc2bfa0bcfad907c8ULL, 0xb16e0e9bd260d2c7ULL},
    {0xc346ccda24976407ULL, 0x20ec856128b83a42ULL}, {0xc3ce56c98d21b15dULL, 0x2d7d2db47bcd0d31ULL},
    {0xc4563ecc5334cb32ULL, 0x985e6f96a74eb094ULL}, {0xc4de8523c2c07baaULL, 0x72a88ea405500139ULL},
    {0xc5672a115506daddULL, 0x3e2ad0c964dd9f37ULL}, {0xc5f02dd6b0bbc3d9ULL, 0x6bdf88688dcf2779ULL},
    {0xc67990b5aa245f79ULL, 0x550e68b0e2aec255ULL}, {0xc70352f04336c51dULL, 0xd6b206c9a348e8b1ULL},
    {0xc78d74c8abb9b15cULL, 0xc13a2e3976c0277eULL}, {0xc817f681416452b2ULL, 0x5950bfc7fa4cd576ULL},
    {0xc8a2d85c8ffe2c45ULL, 0x30da34fb5b8700e1ULL}, {0xc92e1a9d517f0ecbULL, 0xaa059c6248097ed9ULL},
    {0xc9b9bd866e2f27a2ULL, 0x80e1f92a0511697eULL}, {0xca45c15afcc72623ULL, 0xc298682d266ad65fULL},
    {0xcad2265e4290774dULL, 0xa41b4ad07e37be3fULL}, {0xcb5eecd3b38597c8ULL, 0xb4d301cc6ed4e242ULL},
    {0xcbec14fef2727c5cULL, 0xf4907c8f45ebf6ddULL}, {0xcc799f23d11510e5ULL, 0x5ed51263c7641a28ULL},
    {0xcd078b86503dcdd1ULL, 0x884dc62339bdf58dULL}, {0xcd95da6a9ff06444ULL, 0xf63641255d03ecfdULL},
    {0xce248c151f8480e3ULL, 0xe235838f95f2c6edULL}, {0xceb3a0ca5dc6a55dULL, 0x282b844fb99d5cc9ULL},
    {0xcf4318cf191918c1ULL, 0x2653c7326370087dULL}, {0xcfd2f4683f94eeb5ULL, 0x631550e053253c3aULL},
    {0xd06333daef2b2594ULL, 0xd6d45c6559a4d502ULL}, {0xd0f3d76c75c5db8cULL, 0xc31dd17ce1cdbf98ULL},
    {0xd184df6251699ac6ULL, 0x0b8fbb86d56aa3fdULL}, {0xd2164c023056bcabULL, 0x0ff4ec09dbf148b1ULL},
    {0xd2a81d91f12ae45aULL, 0x12248e57c3de4028ULL}, {0xd33a5457a3029054ULL, 0x3d58c19c0d98dc35ULL},
    {0xd3ccf099859ac379ULL, 0x6fd958ac78d4c3cbULL}, {0xd45ff29e0972c560ULL, 0xf309a8bd4ae80f87ULL},
    {0xd4f35aabcfedfa1fULL, 0x5921deffa6262c5bULL}, {0xd5872909ab75d189ULL, 0xc31dae94544ca179ULL},
    {0xd61b5dfe9f9bce06ULL, 0xdcb3518932fe39f2ULL}, {0xd6aff9d1e13ba2fdULL, 0xe776d6371c9672d5ULL},
    {0xd744fccad69d6af4ULL, 0x39a68bb9902d3fdeULL}, {0xd7da67311797f569ULL, 0xa07e19d426692969ULL},
    {0xd870394c6db32c84ULL, 0x21566fe37b65072fULL}, {0xd9067364d44a929bULL, 0xa04940ead973be13ULL},
    {0xd99d15c278afd7b5ULL, 0xfe873deca3e12bacULL}, {0xda3420adba4d8704ULL, 0x4e10b1041b7ec1acULL},
    {0xdacb946f2ac9cc71ULL, 0xc40888b2439e38b9ULL}, {0xdb63714f8e295255ULL, 0x1e6a5107edc5e87cULL},
    {0xdbfbb797daf23755ULL, 0x3d840d5a9e29aa64ULL}, {0xdc9467913a4f1c91ULL, 0xbd35669347454448ULL},
    {0xdd2d818508324c20ULL, 0x659e357ada3f94b9ULL}, {0xddc705bcd378f7f0ULL, 0x56971b4b4efd6e4bULL},
    {0xde60f4825e0e9123ULL, 0xdd07a2d9e8466859ULL}, {0xdefb4e1f9d1037f1ULL, 0xecee4f8ad256c9abULL},
    {0xdf9612deb8f04420ULL, 0x46b8128c71a24fd0ULL}, {0xe031430a0d99e627ULL, 0x5a55e0435cbd2054ULL},
    {0xe0ccdeec2a94e111ULL, 0x065895048dd333caULL}, {0xe168e6cfd3295d23ULL, 0x5d3d06eb451d4a1eULL},
    {0xe2055afffe83d368ULL, 0xa6fc1078c14529b3ULL}, {0xe2a23bc7d7d91225ULL, 0xe0e49276b5e5d8d4ULL},
    {0xe33f8972be8a5a51ULL, 0x09bfe90795980eedULL}, {0xe3dd444c46499618ULL, 0x94441daaaa6db8cfULL},
    {0xe47b6ca0373da88dULL, 0x65e24402e2216edbULL}, {0xe51a02ba8e26d680ULL, 0xd412ef2f70b028a4ULL},
    {0xe5b906e77c8348a8ULL, 0x1e5e8f4a4edbb0edULL}, {0xe658797368b3a716ULL, 0xef83cffb7b6bc085ULL},
    {0xe6f85aaaee1fce22ULL, 0x7c4ac7d628df28b0ULL}, {0xe798aadadd5b9cbeULL, 0xe2c8f240151d1780ULL},
    {0xe8396a503c4bdc68ULL, 0x791790d0ac70c7deULL}, {0xe8da9958464b42aaULL, 0xc6c43346ddb3498dULL},
    {0xe97c38406c4f8c56ULL, 0xf091cc4f51012da6ULL}, {0xea1e4756550eb27bULL, 0x6a77eb42c28a105fULL},
    {0xeac0c6e7dd24392eULL, 0xd02d75b3706e54fbULL}, {0xeb63b7431736983fULL, 0xd0f49502cb40362eULL},
    {0xec0718b64c1cbddcULL, 0x27ce824402fc25f6ULL}, {0xecaaeb8ffb03ab40ULL, 0xa5b7735ed7c986e3ULL},
    {0xed4f301ed9942b84ULL, 0x600d2db6a64bfb12ULL}, {0xedf3e6b1d418a491ULL, 0x21cdb28e8377be38ULL},
    {0xee990f980da3025bULL, 0x4aef1e031851c991ULL}, {0xef3eab20e032bc6bULL, 0x55ae30c8ae253e7fULL},
    {0xefe4b99bdcdaf5cbULL, 0x46561cf6948db913ULL}, {0xf08b3b58cbe8b76aULL, 0x56b2151c05e270c6ULL},
    {0xf13230a7ad094509ULL, 0x3b0fd0bd6d3233f4ULL}, {0xf1d999d8b7708cc1ULL, 0x6b79c0472eac5c37ULL},
    {0xf281773c59ffb139ULL, 0xe8980a9cc8f47a4bULL}, {0xf329c9233b6bae9cULL, 0x0078add48cb237c0ULL},
    {0xf3d28fde3a641a5aULL, 0xa4594191bc33ac54ULL}, {0xf47bcbbe6db9fddeULL, 0xed6fe9f569e4c1acULL},
    {0xf5257d152486cc2cULL, 0x7b9d0c7aed980fc3ULL}, {0xf5cfa433e6537290ULL, 0x65e4527c9e33781eULL},
    {0xf67a416c733f846dULL, 0x81897dca4e77a310ULL}, {0xf7255510c4288238ULL, 0xd1b490ead1a26392ULL},
    {0xf7d0df730ad13bb8ULL, 0xfe90d496d60fb6ebULL}, {0xf87ce0e5b2094d9bULL, 0xbff35cfc575603f7ULL},
    {0xf92959bb5dd4ba74ULL, 0x34b7e1b1c86a6357ULL}, {0xf9d64a46eb939f35ULL, 0x2d2e093e4110a051ULL},
    {0xfa83b2db722a033aULL, 0x7c25bb14315d7fcdULL}, {0xfb3193cc4227c3f4ULL, 0x6f66a72687c5c9a9ULL},
    {0xfbdfed6ce5f09c48ULL, 0x9da5ff395ecae2e7ULL}, {0xfc8ec01121e447bbULL, 0x455d621825da76ceULL},
    {0xfd3e0c0cf486c174ULL, 0x853f3a5931e0ee03ULL}, {0xfdedd1b496a89f34ULL, 0xc46757b38a53619bULL},
    {0xfe9e115c7b8f884bULL, 0xadd25995e79d2f09ULL}, {0xff4ecb59511ec8a5ULL, 0x301ba217ef18dd7cULL},
}};

inline constexpr Triple kHalfLn2Step{kLn2Step.high >> 1,
                                     (kLn2Step.high << 63) | (kLn2Step.middle >> 1),
                                     (kLn2Step.middle << 63) | (kLn2Step.low >> 1)};

// count * ln2/256 for a count below 2^24, exactly.
constexpr Triple Steps(std::uint64_t count) {
  const Wide low = Multiply64(count, kLn2Step.low);
  const Wide middle = Multiply64(count, kLn2Step.middle);
  const std::uint64_t middle_word = low.hi + middle.lo;
  return {middle.hi + count * kLn2Step.high + static_cast<std::uint64_t>(middle_word < low.hi),
          middle_word, low.lo};
}

// A result before its rounding: (significand + extra / 2^64) 2^(exponent - bias - 63).
struct Unrounded {
  std::int32_t exponent;
  std::uint64_t significand;
  std::uint64_t extra;
};

struct Reduction {
  std::int64_t steps;  // of ln2/256
  bool negative_rest;
  Wide rest;  // |x - steps ln2/256| <= ln2/512, units of 2^-128
};

// magnitude is |x| in units of 2^-177.
constexpr Reduction Reduce(bool negative, Triple magnitude) {
  // The nearest count, off by at most one either way; the loop corrects it.
  const std::uint64_t scaled = Multiply64(magnitude.high, kStepsPerUnit).hi;
  const std::uint64_t rounding = std::uint64_t{1} << (kStepsShift - 65);
  const auto estimate = static_cast<std::int64_t>((scaled + rounding) >> (kStepsShift - 64));
  std::int64_t steps = negative ? -estimate : estimate;
  const Triple product = Steps(static_cast<std::uint64_t>(estimate));
  Triple rest = negative ? Add(Negate(magnitude), product) : Add(magnitude, Negate(product));
  for (;;) {
    const bool below = IsNegative(rest);
    const Triple size = below ? Negate(rest) : rest;
    if (!Less(kHalfLn2Step, size)) {
      return {steps,
              below,
              {(size.high << (64 - kRestShift)) | (size.middle >> kRestShift),
               (size.middle << (64 - kRestShift)) | (size.low >> kRestShift)}};
    }
    rest = Add(rest, below ? kLn2Step : Negate(kLn2Step));
    steps += below ? -1 : 1;
  }
}

// exp(a) - 1, or with alternate 1 - exp(-a), for 0 <= a <= ln2/512, both in
// units of 2^-128. With alternating signs every partial sum of the Horner
// scheme stays positive.
constexpr Wide ExpSeries(Wide a, bool alternate) {
  std::uint64_t high_order = kHighOrderCoefficients[0];
  for (std::size_t i = 1; i < kHighOrderCoefficients.size(); ++i) {
    const std::uint64_t term = Multiply64(a.hi, high_order).hi;
    high_order = alternate ? kHighOrderCoefficients[i] - term : kHighOrderCoefficients[i] + term;
  }
  auto combine = [alternate](Wide left, Wide right) {
    return alternate ? Subtract(left, right) : Add(left, right);
  };
  Wide sum{high_order, 0};
  for (const Wide& coefficient : kLowOrderCoefficients) {
    sum = combine(coefficient, MultiplyHigh(a, sum));
  }
  return combine(a, MultiplyHigh(a, MultiplyHigh(a, sum)));
}

constexpr Unrounded ExpReduced(bool negative, std::uint64_t significand, int scale) {
  const Reduction reduction =
      Reduce(negative, ShiftLeft(significand, scale - 63 + kReductionFractionBits));
  // 2^(j/256) in [1, 2), and the result in units of 2^-127.
  const Wide power = kPowersOfTwo[static_cast<std::size_t>(reduction.steps & 0xFF)];
  const Wide change = MultiplyHigh(power, ExpSeries(reduction.rest, reduction.negative_rest));
  Wide result = reduction.negative_rest ? Subtract(power, change) : Add(power, change);
  auto exponent = static_cast<std::int32_t>(reduction.steps >> kTableBits) + kExtendedBias;
  if ((result.hi >> 63) == 0) {
    // Just below 1, from j = 0 and a negative rest.
    result = {(result.hi << 1) | (result.lo >> 63), result.lo << 1};
    --exponent;
  }
  return {exponent, result.hi, result.lo};
}

// 1 + x + x^2/2 + x^3/6 for 2^-65 <= |x| < 2^-56, in units of 2^-190; the
// next term is below 2^-228.
constexpr Unrounded ExpNearZero(bool negative, std::uint64_t significand, int scale) {
  const Triple one{std::uint64_t{1} << (kNearZeroFractionBits - 128), 0, 0};
  const Triple linear = ShiftLeft(significand, scale - 63 + kNearZeroFractionBits);
  // x^2 = square 2^(2 scale - 126), of which half is taken.
  const Wide square = Multiply64(significand, significand);
  const Wide half_square = ShiftRight(square, 127 - 2 * scale - kNearZeroFractionBits);
  // x^3 is about (square.hi significand) 2^(3 scale - 125).
  const Wide cube = Multiply64(square.hi, significand);
  const std::uint64_t sixth_cube = ShiftRight(cube, 125 - 3 * scale - kNearZeroFractionBits).lo / 6;
  const Triple odd = Add(linear, {0, 0, sixth_cube});
  const Triple sum =
      Add(Add(one, {0, half_square.hi, half_square.lo}), negative ? Negate(odd) : odd);
  // The sum lies just above or just below 1 = 2^190.
  const int shift = (sum.high >> (kNearZeroFractionBits - 128)) != 0 ? 1 : 2;
  const bool lost = (sum.low << shift) != 0;
  return {kExtendedBias + 1 - shift, (sum.high << shift) | (sum.middle >> (64 - shift)),
          (sum.middle << shift) | (sum.low >> (64 - shift)) | static_cast<std::uint64_t>(lost)};
}

}  // namespace extended_detail::exponential

constexpr SoftExtended Exp(SoftExtended x) {
  namespace detail = extended_detail::exponential;
  if (x.Exponent() == kExtendedMaxExponent) {
    if (x.IsNaN()) return SoftExtended::PropagateNaN(x, x);
    return x.Sign() ? SoftExtended() : x;
  }
  const int scale = static_cast<int>(x.Exponent()) - kExtendedBias;
  if (scale < detail::kSmallestScale) return {1};
  if (scale > detail::kLargestScale) {
    return x.Sign() ? SoftExtended() : SoftExtended::Infinity(false);
  }
  const detail::Unrounded result = scale < detail::kSmallestReducedScale
                                       ? detail::ExpNearZero(x.Sign(), x.significand_, scale)
                                       : detail::ExpReduced(x.Sign(), x.significand_, scale);
  // exp of a nonzero argument is never exactly representable: the tail is
  // marked inexact.
  return SoftExtended::RoundPack(false, result.exponent, result.significand, result.extra | 1);
}

}  // namespace digipat
