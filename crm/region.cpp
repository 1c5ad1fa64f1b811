/*
 * Supplies lists of country, province and city names, where the text chosen at one level selects
 * the list for the next. With the Japanese interface, countries and provinces are read from the
 * language file on each call. Otherwise they come from built-in Chinese tables, and the countries
 * are offered only on a Simplified Chinese system. Cities come from a built-in table whatever the
 * settings. Where nothing matches, the list is empty.
 */
#include "crm/region.h"

#include <array>
#include <string_view>
#include <utility>

#include "app/applanguage.h"
#include "platform/inifile.h"
#include "platform/systemlocale.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex::Region {

namespace {

constexpr const char* kSection = "Region";

// Keep the size in step with the names: one name too many does not compile, but one too few leaves
// a null pointer that GetCountryList would try to turn into a string. The same holds for
// kProvinces.
const std::array<const char*, 13> kCountries = {"中国", "韩国", "朝鲜",   "印度",     "日本",   "美国",    "英国",
                                                "法国", "德国", "加拿大", "澳大利亚", "俄罗斯", "其它国家"};

// The order in which provinces are listed. The last two names are longer than their keys in
// CityGroups, "香港" and "澳门", which still match because a key is looked for inside the province
// text.
const std::array<const char*, 34> kProvinces = {
    "北京", "上海", "天津", "重庆", "内蒙古", "河北", "辽宁", "吉林", "黑龙江",   "江苏",    "安徽", "山东",
    "浙江", "江西", "福建", "湖南", "湖北",   "河南", "广东", "广西", "贵州",     "四川",    "云南", "陕西",
    "甘肃", "宁夏", "青海", "新疆", "西藏",   "海南", "山西", "台湾", "香港特区", "澳门特区"};

struct CityGroup
{
    // Found anywhere in the province text, so it should be the shortest form that still tells the
    // province apart.
    const char* key;
    std::vector<const char*> names;
};

// Searched in this order, which is not the province order: "河北" must win over "湖北" and
// "山西" over "陕西" in a text holding both.
const std::vector<CityGroup>& CityGroups()
{
    // Built on the first call and shared from then on; the language guarantees a single
    // initialization even if several threads arrive at once.
    static const std::vector<CityGroup> groups = {
        {"北京",
         {"东城区", "西城区", "崇文区", "宣武区", "朝阳区", "丰台区", "石景山区", "海淀区", "门头沟区", "房山区",
          "通州区", "顺义区", "昌平区", "大兴区", "怀柔区", "平谷区", "密云县", "延庆县"}},
        {"上海",
         {"黄浦区", "卢湾区", "徐汇区", "长宁区", "静安区", "普陀区", "闸北区", "虹口区", "杨浦区", "闵行区", "宝山区",
          "嘉定区", "浦东新区", "金山区", "松江区", "青浦区", "南汇区", "奉贤区", "崇明县"}},
        {"天津",
         {"和平区", "河东区", "河西区", "南开区", "河北区", "红桥区", "塘沽区", "汉沽区", "大港区", "东丽区", "西青区",
          "津南区", "北辰区", "武清区", "宝坻区", "宁河县", "静海县", "蓟县"}},
        {"重庆",
         {"万州区", "涪陵区", "渝中区", "大渡口区", "江北区", "沙坪坝区", "九龙坡区", "南岸区", "北碚区", "万盛区",
          "双桥区", "渝北区", "巴南区", "黔江区",   "长寿区", "綦江县",   "潼南县",   "铜梁县", "大足县", "荣昌县",
          "璧山县", "梁平县", "城口县", "丰都县",   "垫江县", "武隆县",   "忠县",     "开县",   "云阳县", "奉节县",
          "巫山县", "巫溪县", "石柱县", "秀山县",   "酉阳县", "彭水县",   "江津市",   "合川市", "永川市", "南川市"}},
        {"河北",
         {"石家庄市", "唐山市", "秦皇岛市", "邯郸市", "邢台市", "保定市", "张家口市", "承德市", "沧州市", "廊坊市",
          "衡水市"}},
        {"山西",
         {"太原市", "大同市", "阳泉市", "长治市", "晋城市", "朔州市", "晋中市", "运城市", "忻州市", "临汾市",
          "吕梁市"}},
        {"内蒙古",
         {"呼和浩特市", "包头市", "乌海市", "赤峰市", "通辽市", "鄂尔多斯市", "呼伦贝尔市", "巴彦淖尔市", "乌兰察布市",
          "兴安盟", "锡林郭勒盟", "乌兰察布盟", "阿拉善盟"}},
        {"辽宁",
         {"沈阳市", "大连市", "鞍山市", "抚顺市", "本溪市", "丹东市", "锦州市", "营口市", "阜新市", "辽阳市", "盘锦市",
          "铁岭市", "朝阳市", "葫芦岛市"}},
        {"吉林", {"长春市", "吉林市", "四平市", "辽源市", "通化市", "白山市", "松原市", "白城市", "延边州"}},
        {"黑龙江",
         {"哈尔滨市", "齐齐哈尔市", "鸡西市", "鹤岗市", "双鸭山市", "大庆市", "伊春市", "佳木斯市", "七台河市",
          "牡丹江市", "黑河市", "绥化市", "大兴安岭地区"}},
        {"江苏",
         {"南京市", "无锡市", "徐州市", "常州市", "苏州市", "南通市", "连云港市", "淮安市", "盐城市", "扬州市",
          "镇江市", "泰州市", "宿迁市"}},
        {"浙江",
         {"杭州市", "宁波市", "温州市", "嘉兴市", "湖州市", "绍兴市", "金华市", "衢州市", "舟山市", "台州市",
          "丽水市"}},
        {"安徽",
         {"合肥市", "芜湖市", "蚌埠市", "淮南市", "马鞍山市", "淮北市", "铜陵市", "安庆市", "黄山市", "滁州市",
          "阜阳市", "宿州市", "巢湖市", "六安市", "亳州市", "池州市", "宣城市"}},
        {"福建", {"福州市", "厦门市", "莆田市", "三明市", "泉州市", "漳州市", "南平市", "龙岩市", "宁德市"}},
        {"江西",
         {"南昌市", "景德镇市", "萍乡市", "九江市", "新余市", "鹰潭市", "赣州市", "吉安市", "宜春市", "抚州市",
          "上饶市"}},
        {"山东",
         {"济南市", "青岛市", "淄博市", "枣庄市", "东营市", "烟台市", "潍坊市", "济宁市", "泰安市", "威海市", "日照市",
          "莱芜市", "临沂市", "德州市", "聊城市", "滨州市", "荷泽市"}},
        {"河南",
         {"郑州市", "开封市", "洛阳市", "平顶山市", "安阳市", "鹤壁市", "新乡市", "焦作市", "濮阳市", "许昌市",
          "漯河市", "三门峡市", "南阳市", "商丘市", "信阳市", "周口市", "驻马店市"}},
        {"湖北",
         {"武汉市", "黄石市", "十堰市", "宜昌市", "襄樊市", "鄂州市", "荆门市", "孝感市", "荆州市", "黄冈市", "咸宁市",
          "随州市", "恩施州", "仙桃市", "潜江市", "天门市", "神农架林区"}},
        {"湖南",
         {"长沙市", "株洲市", "湘潭市", "衡阳市", "邵阳市", "岳阳市", "常德市", "张家界市", "益阳市", "郴州市",
          "永州市", "怀化市", "娄底市", "湘西州"}},
        {"广东",
         {"广州市", "韶关市", "深圳市", "珠海市", "汕头市", "佛山市", "江门市", "湛江市", "茂名市", "肇庆市", "惠州市",
          "梅州市", "汕尾市", "河源市", "阳江市", "清远市", "东莞市", "中山市", "潮州市", "揭阳市", "云浮市"}},
        {"广西",
         {"南宁市", "柳州市", "桂林市", "梧州市", "北海市", "防城港市", "钦州市", "贵港市", "玉林市", "百色市",
          "贺州市", "河池市", "来宾市", "崇左市"}},
        {"海南", {"海口市", "三亚市", "五指山市", "琼海市", "儋州市",   "文昌市",   "万宁市",
                  "东方市", "定安县", "屯昌县",   "澄迈县", "临高县",   "白沙县",   "昌江县",
                  "乐东县", "陵水县", "保亭县",   "琼中县", "西沙群岛", "南沙群岛", "中沙群岛"}},
        {"四川", {"成都市", "自贡市", "攀枝花市", "泸州市", "德阳市", "绵阳市", "广元市",
                  "遂宁市", "内江市", "乐山市",   "南充市", "眉山市", "宜宾市", "广安市",
                  "达州市", "雅安市", "巴中市",   "资阳市", "阿坝州", "甘孜州", "凉山州"}},
        {"贵州", {"贵阳市", "六盘水市", "遵义市", "安顺市", "铜仁地区", "黔西南州", "毕节地区", "黔东南州", "黔南州"}},
        {"云南",
         {"昆明市", "曲靖市", "玉溪市", "保山市", "昭通市", "丽江市", "思茅市", "临沧市", "楚雄州", "红河州", "文山州",
          "西双版纳州", "大理州", "德宏州", "怒江州", "迪庆州"}},
        {"西藏", {"拉萨市", "昌都地区", "山南地区", "日喀则地区", "那曲地区", "阿里地区", "林芝地区"}},
        {"陕西", {"西安市", "铜川市", "宝鸡市", "咸阳市", "渭南市", "延安市", "汉中市", "榆林市", "安康市", "商洛市"}},
        {"甘肃",
         {"兰州市", "嘉峪关市", "金昌市", "白银市", "天水市", "武威市", "张掖市", "平凉市", "酒泉市", "庆阳市",
          "定西市", "陇南市", "临夏州", "甘南州"}},
        {"青海", {"西宁市", "海东地区", "海北州", "黄南州", "海南州", "果洛州", "玉树州", "海西州"}},
        {"宁夏", {"银川市", "石嘴山市", "吴忠市", "固原市", "中卫市"}},
        {"新疆",
         {"乌鲁木齐市", "克拉玛依市", "吐鲁番地区", "哈密地区", "昌吉州", "博尔塔拉", "巴音郭楞", "阿克苏地区",
          "克孜勒苏柯尔克孜", "喀什地区", "和田地区", "伊犁州", "塔城地区", "阿勒泰地区", "石河子市", "阿拉尔市",
          "图木舒克市", "五家渠市"}},
        {"台湾", {"台北", "基隆", "台南", "台中"}},
        {"香港", {"香港特区"}},
        {"澳门", {"澳门特区"}},
    };
    return groups;
}

// Index 2 gives "Country.2", the key of the name. The province keys extend the same text:
// "Country.2.ProvinceCount" and "Country.2.Province.0".
std::string CountryKey(std::int32_t i)
{
    return "Country." + std::to_string(i);
}

bool IsJapanese(const Settings& settings)
{
    return settings.language == Language::LANG_JPN;
}

} // namespace

// Collects everything the country and province lists depend on, so those functions work from their
// argument alone and can be called with other settings.
Settings Settings::Current()
{
    Settings settings;
    settings.language = Language::InterfaceLanguage();
    // Without a language object the file name keeps its default.
    if (const Language::AppLanguage* language = Language::TheAppLanguage)
        settings.languageFile = Platform::Utf16ToUtf8(language->GetFileName());
    settings.systemLangId = Platform::GetSystemDefaultLangID();
    return settings;
}

std::vector<std::string> GetCountryList(const Settings& settings)
{
    std::vector<std::string> countries;
    if (IsJapanese(settings)) {
        const Platform::IniFile file(settings.languageFile);
        // A missing count reads as 0 and so gives an empty list.
        const std::int32_t count = file.ReadInteger(kSection, "CountryCount", 0);
        for (std::int32_t i = 0; i < count; ++i) {
            std::string country = file.ReadString(kSection, CountryKey(i), "");
            // A gap in the numbering is skipped and does not end the list: with a count of 3 and
            // no "Country.1", entries 0 and 2 are returned.
            if (!country.empty())
                countries.push_back(std::move(country));
        }
    } else if (settings.systemLangId == Platform::kLangIdChineseSimplified) {
        // With any other system language the list stays empty. GetProvinceList makes no such test
        // and still answers for "中国".
        countries.assign(kCountries.begin(), kCountries.end());
    }
    return countries;
}

std::vector<std::string> GetProvinceList(const std::string& country, const Settings& settings)
{
    std::vector<std::string> provinces;
    if (!IsJapanese(settings)) {
        // A longer text that contains the name matches too; any other country has no provinces
        // here.
        if (country.find("中国") != std::string::npos)
            provinces.assign(kProvinces.begin(), kProvinces.end());
        return provinces;
    }
    const Platform::IniFile file(settings.languageFile);
    const std::int32_t count = file.ReadInteger(kSection, "CountryCount", 0);
    for (std::int32_t i = 0; i < count; ++i) {
        // The comparison is exact, unlike the one for the built-in table, so the caller must pass
        // the name just as GetCountryList returned it.
        if (file.ReadString(kSection, CountryKey(i), "") != country)
            continue;
        // The keys use the country's index in the file, not its position in the returned list. The
        // two differ after a gap: without "Country.1", the second name returned belongs to
        // "Country.2".
        const std::int32_t provinceCount = file.ReadInteger(kSection, CountryKey(i) + ".ProvinceCount", 0);
        for (std::int32_t j = 0; j < provinceCount; ++j) {
            std::string province = file.ReadString(kSection, CountryKey(i) + ".Province." + std::to_string(j), "");
            if (!province.empty())
                provinces.push_back(std::move(province));
        }
        // The first country of that name decides, even when it yields no provinces; a later
        // duplicate is not looked at.
        break;
    }
    return provinces;
}

// The first key found in the text wins. "香港特区" passes every group until "香港" and returns that
// group's single name, while an empty text contains no key and returns an empty list. The literals
// are copied into strings, so the caller may change the result without touching the shared table.
std::vector<std::string> GetCityList(const std::string& province)
{
    for (const CityGroup& group : CityGroups()) {
        if (province.find(group.key) != std::string::npos)
            return {group.names.begin(), group.names.end()};
    }
    return {};
}

} // namespace Kelmaride::Quorlex::Region
